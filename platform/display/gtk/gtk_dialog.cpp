// Dialogs on screen: a modal GtkDialog whose widgets mirror the dialog's controls,
// placed at the template's positions, kept in step with the controls whenever the
// dialog procedure changes them, and handing the user's picks and clicks to the
// window layer, which runs them through the dialog procedure.
#include <algorithm>

#include "platform/display/gtk/gtk_display.h"
#include "platform/display/gtk/gtk_text.h"
#include "platform/win/user.h"

namespace platform::display::gtk {
namespace {

using platform::win::ControlKind;
using platform::win::ControlView;

constexpr const char* kControlKey = "tessary-control";
// The arrow and padding of a closed combo box, and the width of an average
// character of the 8-point dialog font, in pixels.
constexpr int kComboChrome = 30;
constexpr int kAverageCharWidth = 6;

HWND ControlOf(gpointer widget) { return static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kControlKey)); }

void OnComboChanged(GtkComboBox* combo, gpointer data) {
    auto* v = static_cast<DialogView*>(data);
    if (v->syncing) return;
    int index = gtk_combo_box_get_active(combo);
    if (index < 0) return;
    GtkDisplay* d = v->display;
    HWND dialog = v->dialog;
    if (d->Sink()) d->Sink()->ComboPick(ControlOf(combo), index);
    // Whatever the dialog procedure made of the pick is what the widgets show.
    d->DialogChanged(dialog);
}

void OnButtonClicked(GtkButton* button, gpointer data) {
    auto* v = static_cast<DialogView*>(data);
    if (v->syncing) return;
    // A radio button that a click elsewhere in the group turned off was not clicked.
    if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
    GtkDisplay* d = v->display;
    HWND dialog = v->dialog;
    if (d->Sink()) d->Sink()->ButtonClick(ControlOf(button));
    d->DialogChanged(dialog);
}

gboolean OnDialogDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* v = static_cast<DialogView*>(data);
    if (v->display->Sink()) v->display->Sink()->CloseBox(v->dialog);
    return TRUE;  // the dialog ends through its procedure, not here
}

const ControlWidget* ControlById(const DialogView* v, int id) {
    HWND control = GetDlgItem(v->dialog, id);
    for (const ControlWidget& c : v->controls)
        if (c.control == control && control) return &c;
    return nullptr;
}

const ControlWidget* DefaultButton(const DialogView* v) {
    for (const ControlWidget& c : v->controls)
        if (c.kind == ControlKind::DefPushButton) return &c;
    return ControlById(v, IDOK);
}

// Esc presses Cancel and Enter the default button (or the focused push button),
// wherever the focus is, as in the dialogs of the desktop the program came from.
gboolean OnDialogKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto* v = static_cast<DialogView*>(data);
    const ControlWidget* target = nullptr;
    if (event->keyval == GDK_KEY_Escape) {
        target = ControlById(v, IDCANCEL);
        if (!target) {
            if (v->display->Sink()) v->display->Sink()->CloseBox(v->dialog);
            return TRUE;
        }
    } else if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        for (const ControlWidget& c : v->controls)
            if (c.widget == focus && (c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton))
                target = &c;
        if (!target) target = DefaultButton(v);
    } else {
        return FALSE;
    }
    if (target && gtk_widget_is_sensitive(target->widget)) gtk_button_clicked(GTK_BUTTON(target->widget));
    return TRUE;
}

GtkWidget* MakeWidget(DialogView* v, const ControlView& c) {
    GtkWidget* widget = nullptr;
    switch (c.kind) {
    case ControlKind::GroupBox:
        widget = gtk_frame_new(PlainLabel(c.text).c_str());
        break;
    case ControlKind::Static:
        widget = gtk_label_new_with_mnemonic(MnemonicLabel(c.text).c_str());
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.5f);
        break;
    case ControlKind::ComboBox: {
        widget = gtk_combo_box_text_new();
        // Long items are cut short, so the box keeps the template's width.
        int chars = std::max(1, static_cast<int>(c.rect.right - c.rect.left - kComboChrome) / kAverageCharWidth);
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
        for (GList* cell = cells; cell; cell = cell->next)
            if (GTK_IS_CELL_RENDERER_TEXT(cell->data))
                g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", chars, nullptr);
        g_list_free(cells);
        g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), v);
        break;
    }
    case ControlKind::RadioButton:
        // The dialog's radio buttons share one GTK group with a hidden member that is
        // active when none of them is checked; the window layer keeps the real groups.
        widget = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(v->noRadio),
                                                                MnemonicLabel(c.text).c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), v);
        break;
    case ControlKind::CheckBox:
        widget = gtk_check_button_new_with_mnemonic(MnemonicLabel(c.text).c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), v);
        break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        widget = gtk_button_new_with_mnemonic(MnemonicLabel(c.text).c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), v);
        break;
    case ControlKind::Other:
        return nullptr;
    }
    g_object_set_data(G_OBJECT(widget), kControlKey, c.handle);
    int width = static_cast<int>(c.rect.right - c.rect.left), height = static_cast<int>(c.rect.bottom - c.rect.top);
    // A combo box's rectangle includes its dropped-down list; closed it takes its natural height.
    gtk_widget_set_size_request(widget, width, c.kind == ControlKind::ComboBox ? -1 : height);
    return widget;
}

}  // namespace

void GtkDisplay::OpenDialog(HWND dialog) {
    NativeWindow* record = Find(dialog);
    if (!record || dialogs_.count(dialog)) return;
    auto view = std::make_unique<DialogView>();
    DialogView* v = view.get();
    v->display = this;
    v->dialog = dialog;
    dialogs_[dialog] = std::move(view);

    const WindowState& s = record->state;
    GtkWidget* window = gtk_dialog_new();
    v->window = window;
    gtk_window_set_title(GTK_WINDOW(window), s.title.c_str());
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_STATIC);
    if (GtkWindow* parent = ParentFor(s.owner)) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "tessary-dialog");

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(window));
    gtk_container_set_border_width(GTK_CONTAINER(content), 0);
    gtk_box_set_spacing(GTK_BOX(content), 0);
    v->noRadio = gtk_radio_button_new(nullptr);
    g_object_ref_sink(v->noRadio);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, static_cast<int>(s.clientRect.right - s.clientRect.left),
                                static_cast<int>(s.clientRect.bottom - s.clientRect.top));
    gtk_box_pack_start(GTK_BOX(content), fixed, TRUE, TRUE, 0);

    std::vector<ControlView> controls = platform::win::DialogControls(dialog);
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlView& c = controls[i];
        GtkWidget* widget = MakeWidget(v, c);
        if (!widget) continue;
        gtk_fixed_put(GTK_FIXED(fixed), widget, static_cast<int>(c.rect.left), static_cast<int>(c.rect.top));
        v->controls.push_back({c.handle, c.kind, widget, {}});
        if (c.kind == ControlKind::DefPushButton) {
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(GTK_WINDOW(window), widget);
        }
    }
    // A static's mnemonic moves the focus to the control after it, as in the template's order.
    for (size_t i = 0; i < v->controls.size(); ++i) {
        if (v->controls[i].kind != ControlKind::Static) continue;
        for (size_t j = i + 1; j < v->controls.size(); ++j) {
            ControlKind k = v->controls[j].kind;
            if (k == ControlKind::Static || k == ControlKind::GroupBox) continue;
            gtk_label_set_mnemonic_widget(GTK_LABEL(v->controls[i].widget), v->controls[j].widget);
            break;
        }
    }
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDialogDelete), v);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnDialogKey), v);
    SyncDialog(v);

    gtk_widget_show_all(window);
    // The dialog's own button row stays empty: the template's buttons are in place.
    GList* children = gtk_container_get_children(GTK_CONTAINER(content));
    for (GList* c = children; c; c = c->next)
        if (c->data != fixed) gtk_widget_hide(GTK_WIDGET(c->data));
    g_list_free(children);
    gtk_window_move(GTK_WINDOW(window), s.clientRect.left, s.clientRect.top);
    for (const ControlWidget& c : v->controls) {
        if ((c.kind == ControlKind::ComboBox || c.kind == ControlKind::RadioButton) &&
            gtk_widget_is_sensitive(c.widget)) {
            gtk_widget_grab_focus(c.widget);
            break;
        }
    }
}

// Sets every widget from its control: texts, items, selection, checks, enabled.
void GtkDisplay::SyncDialog(DialogView* v) {
    v->syncing = true;
    bool anyRadioChecked = false;
    std::vector<ControlView> views = platform::win::DialogControls(v->dialog);
    for (ControlWidget& c : v->controls) {
        const ControlView* view = nullptr;
        for (const ControlView& cv : views)
            if (cv.handle == c.control) view = &cv;
        if (!view) continue;
        gtk_widget_set_sensitive(c.widget, view->enabled);
        switch (c.kind) {
        case ControlKind::GroupBox:
            gtk_frame_set_label(GTK_FRAME(c.widget), PlainLabel(view->text).c_str());
            break;
        case ControlKind::Static:
            gtk_label_set_text_with_mnemonic(GTK_LABEL(c.widget), MnemonicLabel(view->text).c_str());
            break;
        case ControlKind::ComboBox:
            if (c.items != view->items) {
                gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c.widget));
                for (const std::string& item : view->items)
                    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c.widget), item.c_str());
                c.items = view->items;
            }
            if (gtk_combo_box_get_active(GTK_COMBO_BOX(c.widget)) != view->selection)
                gtk_combo_box_set_active(GTK_COMBO_BOX(c.widget), view->selection);
            break;
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
            gtk_button_set_label(GTK_BUTTON(c.widget), MnemonicLabel(view->text).c_str());
            if (view->checked) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c.widget), TRUE);
            else if (c.kind == ControlKind::CheckBox) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c.widget), FALSE);
            anyRadioChecked |= c.kind == ControlKind::RadioButton && view->checked;
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            gtk_button_set_label(GTK_BUTTON(c.widget), MnemonicLabel(view->text).c_str());
            break;
        case ControlKind::Other:
            break;
        }
    }
    if (!anyRadioChecked) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->noRadio), TRUE);
    v->syncing = false;
}

namespace {

gboolean OnSyncDue(gpointer data) {
    auto* v = static_cast<DialogView*>(data);
    v->syncSource = 0;
    v->display->SyncDialog(v);
    return G_SOURCE_REMOVE;
}

}  // namespace

// The procedure changes controls while it handles a notification, often from
// inside a widget's own signal: the widgets follow on the next turn of the loop.
void GtkDisplay::DialogChanged(HWND dialog) {
    auto it = dialogs_.find(dialog);
    if (it == dialogs_.end() || !it->second->window || it->second->syncSource) return;
    it->second->syncSource = g_idle_add(OnSyncDue, it->second.get());
}

void GtkDisplay::CloseDialog(HWND dialog) {
    auto it = dialogs_.find(dialog);
    if (it == dialogs_.end()) return;
    std::unique_ptr<DialogView> v = std::move(it->second);
    dialogs_.erase(it);
    if (v->syncSource) g_source_remove(v->syncSource);
    if (v->window) gtk_widget_destroy(v->window);
    if (v->noRadio) {
        gtk_widget_destroy(v->noRadio);
        g_object_unref(v->noRadio);
    }
}

}  // namespace platform::display::gtk
