// Temporary stand-ins for the display and the reference device until their own
// implementations are in the tree; removed as soon as they are.
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3d8/ref/ref_device.h"
#include "platform/display/display.h"
#include "tests/d3d8/temporary_platform_stubs.h"

namespace platform::display {
namespace {

// Only the list of monitors is real here. Window notices, images and cursor changes are dropped,
// and the queries give fixed answers, so code that needs a display can run without a screen.
class MonitorDisplay final : public Display {
public:
    explicit MonitorDisplay(std::vector<Monitor> monitors) : monitors_(std::move(monitors)) {}
    const char* Name() const override { return "headless"; }
    uint32_t MonitorCount() const override { return static_cast<uint32_t>(monitors_.size()); }
    // at() checks the index, so one at or beyond MonitorCount() throws std::out_of_range instead
    // of reading past the list.
    Monitor GetMonitor(uint32_t index) const override { return monitors_.at(index); }
    void SetInputSink(InputSink*) override {}
    void WindowCreated(HWND, const WindowState&) override {}
    void WindowChanged(HWND, const WindowState&) override {}
    void WindowDestroyed(HWND) override {}
    void Present(HWND, const Image&) override {}
    // Present keeps no image, so this reports that there is none and leaves the caller's Image as
    // it was.
    bool LastPresented(HWND, Image*) const override { return false; }
    bool PumpEvents(bool) override { return false; }
    void SetCursorVisible(HWND, bool) override {}
    POINT CursorPos() const override { return {}; }
    void OpenPopupMenu(HWND, HMENU, POINT, UINT) override {}
    bool PopupMenuOpen() const override { return false; }
    void OpenDialog(HWND) override {}
    void CloseDialog(HWND) override {}
    // No box is shown and nobody has to answer it: each one gets the id 1, and MessageBoxResult
    // gives 1 at once for whatever id it is asked about.
    int OpenMessageBox(HWND, const std::string&, const std::string&, UINT) override { return 1; }
    int MessageBoxResult(int) const override { return 1; }

    std::vector<Monitor> monitors_;
};

// Holds the one display that Current and SetCurrent share. As a static inside the function it is
// built on first use, so it does not depend on the order in which other files initialise their
// globals. It returns a reference so that callers can replace the pointer.
std::unique_ptr<Display>& Slot() {
    static std::unique_ptr<Display> display;
    return display;
}

}  // namespace

Display& Current() {
    // The default is made only when the slot is empty, which is so at the first call and again
    // after SetCurrent(nullptr). A display installed beforehand is therefore never overwritten.
    if (!Slot()) {
        Monitor monitor;
        monitor.name = "Headless monitor 0";
        monitor.desktop = {1920, 1080, 60, 22};
        Slot() = std::make_unique<MonitorDisplay>(std::vector<Monitor>{monitor});
    }
    return *Slot();
}

// Ownership passes both ways: the slot takes the new display and the caller gets the old one,
// which it can keep and put back later. The result is null if no display had been set or made yet.
std::unique_ptr<Display> SetCurrent(std::unique_ptr<Display> display) {
    return std::exchange(Slot(), std::move(display));
}

}  // namespace platform::display

namespace tessary_test {
void InstallMonitors(std::vector<platform::display::Monitor> monitors) {
    // The previous display comes back from SetCurrent and is destroyed at the end of this
    // statement, so a reference obtained earlier from Current() must not be used afterwards.
    platform::display::SetCurrent(std::make_unique<platform::display::MonitorDisplay>(std::move(monitors)));
}
}  // namespace tessary_test

namespace platform::d3d8::ref {
namespace {

class Device;

class Resource final : public IDirect3DVertexBuffer8 {
public:
    // Each buffer holds a reference on its device, so the device cannot go away while a buffer
    // still points to it. Release gives that reference back.
    explicit Resource(IDirect3DDevice8* device) : device_(device) { device_->AddRef(); }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            // The device is released before the delete because device_ is a member and cannot be
            // read once the object is gone. The count is returned from the local copy for the same
            // reason.
            device_->Release();
            delete this;
        }
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice8** device) override {
        // The caller receives a reference of its own and has to release it.
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT, UINT, BYTE** data, DWORD) override {
        *data = bytes_;
        return D3D_OK;
    }
    HRESULT Unlock() override { return D3D_OK; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3D_OK; }

private:
    // Being private, the destructor can be reached only through Release, which keeps these objects
    // off the stack and out of reach of a plain delete.
    ~Resource() override = default;
    IDirect3DDevice8* device_;
    ULONG refs_ = 1;
    // The 65536 bytes are part of the object and start as zeros. Lock hands out their address
    // directly, so what a caller writes is still there at the next Lock and Unlock has nothing to
    // copy back.
    BYTE bytes_[1 << 16]{};
};

// Carries a description but no pixels, which is why LockRect refuses. The description is a copy
// taken at creation, so a later Reset of the device does not change a surface already handed out.
class Surface final : public IDirect3DSurface8 {
public:
    explicit Surface(IDirect3DDevice8* device, D3DSURFACE_DESC desc) : device_(device), desc_(desc) {
        device_->AddRef();
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            device_->Release();
            delete this;
        }
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice8** device) override {
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
        *desc = desc_;
        return D3D_OK;
    }
    HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect() override { return D3D_OK; }

private:
    ~Surface() override = default;
    IDirect3DDevice8* device_;
    D3DSURFACE_DESC desc_;
    ULONG refs_ = 1;
};

// Keeps just its owner, its reference count and the presentation parameters. Back buffer and
// viewport queries are answered from those parameters, while drawing and state calls succeed and
// leave no trace. Buffers and surfaces hold references on the device, and the device holds one on
// the Direct3D object, so the owner goes last.
class Device final : public IDirect3DDevice8 {
public:
    Device(IDirect3D8* direct3d, const D3DPRESENT_PARAMETERS& params) : direct3d_(direct3d), params_(params) {
        direct3d_->AddRef();
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        // Buffers and surfaces count as references too, so the last Release may come from one of
        // them after the caller has let go of the device.
        if (left == 0) {
            direct3d_->Release();
            delete this;
        }
        return left;
    }
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D8** direct3d) override {
        direct3d_->AddRef();
        *direct3d = direct3d_;
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
        // CreateDevice does not pass its adapter index on to the device, so the caps are always
        // filled in for adapter 0.
        GetCaps(0, caps);
        return D3D_OK;
    }
    HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return D3D_OK; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
        // Replacing the stored copy is the whole of a reset. After changing from 640x480 to
        // 800x600, for example, the next GetBackBuffer and GetViewport report 800x600.
        params_ = *params;
        return D3D_OK;
    }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3D_OK; }
    HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) override {
        // Zeroed first, so the fields not taken from the presentation parameters read as zero.
        // Each call makes a new surface whose single reference belongs to the caller.
        D3DSURFACE_DESC desc{};
        desc.Format = params_.BackBufferFormat;
        desc.Width = params_.BackBufferWidth;
        desc.Height = params_.BackBufferHeight;
        *surface = new Surface(this, desc);
        return D3D_OK;
    }
    void SetCursorPosition(int, int, DWORD) override {}
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8** buffer) override {
        *buffer = new Resource(this);
        return D3D_OK;
    }
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
    // Covers the whole back buffer with the full depth range of 0 to 1. It is worked out on each
    // call, since SetViewport stores nothing, and so follows a Reset by itself.
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override {
        *viewport = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
        return D3D_OK;
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3D_OK; }
    HRESULT BeginStateBlock() override { return D3D_OK; }
    // One token serves for every block, because nothing is recorded and the apply, capture and
    // delete calls accept whatever token they get.
    HRESULT EndStateBlock(DWORD* token) override {
        *token = 7;
        return D3D_OK;
    }
    HRESULT ApplyStateBlock(DWORD) override { return D3D_OK; }
    HRESULT CaptureStateBlock(DWORD) override { return D3D_OK; }
    HRESULT DeleteStateBlock(DWORD) override { return D3D_OK; }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD*) override { return D3D_OK; }
    // SetTexture keeps nothing, so there is none to return. Writing null matters, since the caller
    // may test the pointer or release it when it is set.
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture8** texture) override {
        *texture = nullptr;
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return D3D_OK; }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return D3D_OK; }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
    HRESULT SetVertexShader(DWORD) override { return D3D_OK; }
    HRESULT GetVertexShader(DWORD*) override { return D3D_OK; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return D3D_OK; }
    HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8** buffer, UINT*) override {
        *buffer = nullptr;
        return D3D_OK;
    }

private:
    ~Device() override = default;
    IDirect3D8* direct3d_;
    D3DPRESENT_PARAMETERS params_;
    // The count starts at one for whoever called CreateDevice, so no AddRef is needed after
    // construction.
    ULONG refs_ = 1;
};

}  // namespace

// The struct is cleared before the few fields are set, so every other capability reads as absent.
// DevCaps stays 0, for instance, which means no hardware transform and lighting.
void GetCaps(UINT adapter, D3DCAPS8* caps) {
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_REF;
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps->MaxTextureWidth = 4096;
    caps->MaxTextureHeight = 4096;
}

// The 24-bit R8G8B8 is not in the list, so a desktop in that format cannot be matched by a back
// buffer of this device.
bool IsBackBufferFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

bool IsTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ||
           format == D3DFMT_R5G6B5;
}

// Zero stands for no multisampling and is accepted along with 2, 4, 8 and 16. One is refused, as
// are the counts in between such as 3 and 6.
bool IsMultiSampleType(D3DMULTISAMPLE_TYPE type) {
    return type == 0 || type == 2 || type == 4 || type == 8 || type == 16;
}

HRESULT CreateDevice(IDirect3D8* direct3d, UINT, HWND, DWORD, D3DPRESENT_PARAMETERS* params,
                     IDirect3DDevice8** device) {
    // Both pointers are followed below, so they are checked first, and on this failure *device is
    // left unwritten. The parameters are copied into the device, so the caller's struct need not
    // outlive the call and is not changed by it.
    if (!params || !device) return D3DERR_INVALIDCALL;
    *device = new Device(direct3d, *params);
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
