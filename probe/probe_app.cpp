// ProbeApp's construction, its device test and the slots that do nothing.
#include "probe/probe_app.h"

#include <new>

#include "util/overlay_font.h"

ProbeApp::ProbeApp() {
    windowTitle = "Tessary";
    clientWidth = 512;
    clientHeight = 384;
    // Without a font the scene still runs; it only shows no text.
    font = new (std::nothrow) OverlayFont("Arial", 8, 0);
}

ProbeApp::~ProbeApp() {
    delete font;
    font = nullptr;
}

HRESULT ProbeApp::AcceptDevice(const D3DCAPS8*, DWORD behaviorFlags, D3DFORMAT) {
    // A pure device keeps no readable state; the probe is never run on one.
    return (behaviorFlags & D3DCREATE_PUREDEVICE) != 0 ? E_FAIL : S_OK;
}

HRESULT ProbeApp::InitOnce() { return S_OK; }

HRESULT ProbeApp::UpdateFrame() { return S_OK; }
