// The recording and fault-injecting layer: wraps a Direct3D object and every device
// it creates in forwarding objects, logs every call on them in order with its
// arguments and result, and makes chosen calls return chosen results.
//
// Reference counts are the inner objects' own: AddRef and Release return what the
// inner object returns, so a reference a scene leaks still shows in the device's
// Release. Resources (textures, vertex buffers, surfaces) are not wrapped: the
// device hands out the inner device's resources, and their own calls (Lock,
// LockRect, GetDesc, ...) are not logged. They are named in the log by a stable id.
//
// How arguments are logged, in the order of the method's parameters:
// - integers, enums, DWORDs and BOOLs: as numbers in `ints`;
// - floats (Clear's z): in `floats`;
// - window handles, vertex data and other plain pointers: 1 in `ints` when non-null,
//   0 when null (out-pointers too);
// - textures, vertex buffers and surfaces: their resource id in `ints` (1, 2, ... in
//   the order the recorder first sees them; 0 for null);
// - a pointer to a record: 0 in `ints` when null; else 1, then the record's fields:
//   D3DPRESENT_PARAMETERS as its 13 fields in `ints` (hDeviceWindow as 0/1);
//   D3DVIEWPORT8 as X, Y, Width, Height in `ints` and MinZ, MaxZ in `floats`;
//   D3DMATRIX as its 16 floats, row by row, in `floats`;
//   Clear's rectangles as x1, y1, x2, y2 of each of the `count` rectangles in `ints`.
// So CreateDevice logs adapter, type, focus window, flags, 1, the 13 present
// parameters and the out-pointer (the type is ints[1]); CreateVertexBuffer logs
// length, usage, FVF, pool and the out-pointer (the pool is ints[3]).
// `text` shows the same arguments readably: numbers in decimal (Clear's colour in
// hex), "null", "ptr", "res#3" for resources, "{...}" for records, "[...]" for
// matrices; for example "SetRenderState(27, 1)" or
// "Clear(0, null, 1, 0xff000000, 1, 0)".
//
// Fault injection applies to every method that returns an HRESULT, and also to
// GetAdapterCount and GetAdapterModeCount (the fault's result is returned as the
// count). AddRef, Release and SetCursorPosition are never faulted. A faulted call
// does not reach the inner object; a faulted creation writes null to its
// out-pointer. Faults and scripts act also while recording is paused.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/factory.h"

namespace platform::d3d8 {

// One logged call.
struct Call {
    std::string method;           // "SetRenderState"
    uint32_t object = 0;          // 0: a Direct3D object; 1, 2, ...: the devices in creation order
    std::vector<int64_t> ints;    // integer arguments in order (see above)
    std::vector<float> floats;    // float arguments in order (see above)
    std::string text;             // "SetRenderState(27, 1)"
    HRESULT result = D3D_OK;      // the result; the count for AddRef, Release and the Get...Count calls
    bool faulted = false;         // the result came from a fault or a script, not the inner object
    // What the call handed out: the device number (CreateDevice), the resource id
    // (CreateTexture, CreateVertexBuffer, GetBackBuffer, GetTexture, GetStreamSource)
    // or the state-block token (EndStateBlock, CreateStateBlock); else 0.
    uint32_t created = 0;

    // Integer argument `index`, or -1 when the call has no such argument.
    int64_t Int(size_t index) const { return index < ints.size() ? ints[index] : -1; }
};

// Which calls a fault acts on, and how often.
class Fault {
public:
    Fault(std::string method, HRESULT result) : method_(std::move(method)), result_(result) {}

    // Only calls whose integer argument `index` equals `value` (all such conditions must hold).
    Fault& WhenArg(size_t index, int64_t value);
    // Only calls for which `predicate` is true.
    Fault& When(std::function<bool(const Call&)> predicate);
    // Let the first `count` matching calls through before failing.
    Fault& After(uint32_t count);
    // Fail `count` matching calls, then let the rest through. Without this: always.
    Fault& Times(uint32_t count);

    const std::string& Method() const { return method_; }
    HRESULT Result() const { return result_; }
    // True when `call` is of this fault's method and meets its conditions.
    bool Matches(const Call& call) const;
    // Counts a matching call; true when this one is to fail.
    bool Take();
    // How many calls this fault has failed so far.
    uint32_t Fired() const { return fired_; }

private:
    std::string method_;
    HRESULT result_;
    std::vector<std::pair<size_t, int64_t>> args_;
    std::function<bool(const Call&)> predicate_;
    uint32_t skip_ = 0;
    uint32_t times_ = 0;
    bool limited_ = false;  // Times was given
    uint32_t seen_ = 0;
    uint32_t fired_ = 0;
};

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Wraps `inner`, taking over the caller's reference, and returns the wrapper with
    // one reference. Null stays null.
    IDirect3D8* Wrap(IDirect3D8* inner);
    // A factory for ScopedDirect3DFactory that wraps what `inner` makes; by default the
    // real Direct3D object (CreateDirect3D(120)).
    Direct3DFactory Factory(Direct3DFactory inner = {});

    // ---- the log
    const std::vector<Call>& Calls() const;
    std::vector<Call> Calls(std::string_view method) const;      // only calls of `method`
    std::vector<std::string> Texts() const;                       // every call's text, in order
    std::vector<std::string> Texts(std::string_view method) const;
    std::vector<std::string> Methods() const;                     // every call's method name, in order
    size_t Count(std::string_view method) const;
    // The first call of `method` (for which `predicate` holds) at or after position
    // `from`; null when there is none. The pointer stays valid until the next call is logged.
    const Call* Find(std::string_view method, std::function<bool(const Call&)> predicate = {},
                     size_t from = 0) const;
    // Position of that call in Calls(), or -1.
    int64_t IndexOf(std::string_view method, std::function<bool(const Call&)> predicate = {},
                    size_t from = 0) const;
    void Clear();
    // While paused, calls are not logged (faults and scripts still act).
    void Pause(bool paused);
    bool Paused() const;

    // ---- fault injection
    // Makes calls of `method` return `result`; refine with the Fault's setters. The
    // reference stays valid while the recorder lives.
    Fault& Fail(std::string method, HRESULT result);
    // The next calls of `method` return `results` in order, one each; after that the
    // calls reach the inner object again. For example TestCooperativeLevel with
    // {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}. A script acts
    // before any Fault of the same method.
    void Script(std::string method, std::vector<HRESULT> results);
    // Removes every fault and script.
    void ClearFaults();

    // The shared state the wrappers keep; it outlives the recorder while wrappers live.
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::d3d8
