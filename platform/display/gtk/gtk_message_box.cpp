// Message boxes on screen: modal GtkMessageDialogs with the text, the caption, the
// icon the type asks for and its buttons.
#include <cstdio>

#include "platform/display/gtk/gtk_display.h"
#include "platform/win/user.h"

namespace platform::display::gtk {
namespace {

constexpr UINT kButtonsMask = 0x0000000F;

GtkMessageType MessageType(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return GTK_MESSAGE_ERROR;
    case MB_ICONWARNING: return GTK_MESSAGE_WARNING;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONINFORMATION: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
    }
}

// GTK's message dialogs show no icon of their own: the type's icon goes in front
// of the text, as in the message boxes of the desktop the program came from.
void AddIcon(GtkWidget* dialog, UINT type) {
    const char* name = nullptr;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: name = "dialog-error"; break;
    case MB_ICONWARNING: name = "dialog-warning"; break;
    case MB_ICONQUESTION: name = "dialog-question"; break;
    case MB_ICONINFORMATION: name = "dialog-information"; break;
    default: return;
    }
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    GtkWidget* row = area ? gtk_widget_get_parent(area) : nullptr;
    if (!row || !GTK_IS_BOX(row)) return;
    GtkWidget* icon = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(row), icon, 0);
}

bool HasCancel(UINT type) { return (type & kButtonsMask) == MB_OKCANCEL; }

// A box closed without a button (its close box, Esc) is cancelled when it has a
// Cancel button, and acknowledged otherwise.
void OnResponse(GtkDialog*, gint response, gpointer data) {
    auto* box = static_cast<MessageBoxView*>(data);
    if (box->result != 0) return;
    box->result = response > 0 ? response : HasCancel(box->type) ? IDCANCEL : IDOK;
    if (box->dialog) gtk_widget_destroy(box->dialog);
    box->dialog = nullptr;
}

}  // namespace

int GtkDisplay::OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    auto view = std::make_unique<MessageBoxView>();
    MessageBoxView* box = view.get();
    box->display = this;
    box->type = type;
    boxes_.push_back(std::move(view));
    box->id = static_cast<int>(boxes_.size());

    // Also on standard error, so that a run's log keeps what the user was told.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    GtkWindow* parent = ParentFor(owner);
    box->dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageType(type), GTK_BUTTONS_NONE, "%s",
                                         text.c_str());
    gtk_window_set_title(GTK_WINDOW(box->dialog), caption.c_str());
    gtk_window_set_position(GTK_WINDOW(box->dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    AddIcon(box->dialog, type);
    gtk_dialog_add_button(GTK_DIALOG(box->dialog), "_OK", IDOK);
    if (HasCancel(type)) gtk_dialog_add_button(GTK_DIALOG(box->dialog), "_Cancel", IDCANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(box->dialog), IDOK);
    g_signal_connect(box->dialog, "response", G_CALLBACK(OnResponse), box);
    gtk_widget_show_all(box->dialog);
    return box->id;
}

int GtkDisplay::MessageBoxResult(int box) const {
    if (box < 1 || box > static_cast<int>(boxes_.size())) return IDCANCEL;
    return boxes_[static_cast<size_t>(box) - 1]->result;
}

}  // namespace platform::display::gtk
