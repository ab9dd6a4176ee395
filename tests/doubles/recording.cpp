/*
 * Keeps the log and the fault rules in one shared state, which the recorder and its wrappers use
 * together. A wrapper passes a finished call to Intercept, which tries the method's script first
 * and then the faults in the order they were added; afterwards the call goes to Log. The query
 * methods scan the log from the front, and they see calls in the order they were logged.
 */
#include "tests/doubles/recording.h"

#include <utility>

#include "tests/doubles/recording_state.h"

namespace platform::d3d8 {

// ---- Fault

Fault& Fault::WhenArg(size_t index, int64_t value) {
    // `index` counts entries of `ints`, not parameters: in "Clear(0, null, 1, 0xff000000, 1, 0)"
    // the stencil is index 4, since z goes to `floats`.
    args_.emplace_back(index, value);
    return *this;
}

Fault& Fault::When(std::function<bool(const Call&)> predicate) {
    // Replaces an earlier predicate, while WhenArg conditions add up.
    predicate_ = std::move(predicate);
    return *this;
}

Fault& Fault::After(uint32_t count) {
    skip_ = count;
    return *this;
}

Fault& Fault::Times(uint32_t count) {
    times_ = count;
    // The flag tells Times(0), which fails no call, from the default of no limit, as `times_` is 0
    // in both.
    limited_ = true;
    return *this;
}

bool Fault::Matches(const Call& call) const {
    if (call.method != method_) return false;
    for (const auto& [index, value] : args_)
        if (index >= call.ints.size() || call.ints[index] != value) return false;
    return !predicate_ || predicate_(call);
}

// Call it once per matching call, because it counts. With After(1).Times(2) the first call passes,
// the second and third fail, and later ones pass.
bool Fault::Take() {
    ++seen_;
    if (seen_ <= skip_) return false;
    if (limited_ && fired_ >= times_) return false;
    ++fired_;
    return true;
}

// ---- State

uint32_t Recorder::State::ResourceId(const IUnknown* resource) {
    if (!resource) return 0;
    auto found = resources.find(resource);
    if (found != resources.end()) return found->second;
    return NewResourceId(resource);
}

// Overwrites an entry already there: a new resource can get the address of a released one and must
// not inherit its id.
uint32_t Recorder::State::NewResourceId(const IUnknown* resource) {
    if (!resource) return 0;
    const uint32_t id = nextResource++;
    resources[resource] = id;
    return id;
}

bool Recorder::State::Intercept(const Call& call, HRESULT* result) {
    // While the script lasts the faults are not asked, so their After counts stand still. A
    // used-up script leaves an empty queue, and the call falls through to the faults.
    if (auto script = scripts.find(call.method); script != scripts.end() && !script->second.empty()) {
        *result = script->second.front();
        script->second.pop_front();
        return true;
    }
    for (Fault& fault : faults) {
        // A fault that matches but lets the call through has still counted it, and the next fault
        // gets its turn. Faults behind the one that fires do not count the call.
        if (fault.Matches(call) && fault.Take()) {
            *result = fault.Result();
            return true;
        }
    }
    return false;
}

void Recorder::State::Log(Call&& call) {
    if (!paused) calls.push_back(std::move(call));
}

// ---- Recorder

Recorder::Recorder() : state_(std::make_shared<State>()) {}
Recorder::~Recorder() = default;

IDirect3D8* Recorder::Wrap(IDirect3D8* inner) { return WrapDirect3D(state_, inner); }

Direct3DFactory Recorder::Factory(Direct3DFactory inner) {
    // The lambda holds its own share of the state, so it still works after the recorder is gone.
    return [state = state_, inner = std::move(inner)]() -> IDirect3D8* {
        return WrapDirect3D(state, inner ? inner() : CreateDirect3D(D3D_SDK_VERSION));
    };
}

const std::vector<Call>& Recorder::Calls() const { return state_->calls; }

std::vector<Call> Recorder::Calls(std::string_view method) const {
    std::vector<Call> found;
    for (const Call& call : state_->calls)
        if (call.method == method) found.push_back(call);
    return found;
}

std::vector<std::string> Recorder::Texts() const {
    std::vector<std::string> texts;
    for (const Call& call : state_->calls) texts.push_back(call.text);
    return texts;
}

std::vector<std::string> Recorder::Texts(std::string_view method) const {
    std::vector<std::string> texts;
    for (const Call& call : state_->calls)
        if (call.method == method) texts.push_back(call.text);
    return texts;
}

std::vector<std::string> Recorder::Methods() const {
    std::vector<std::string> methods;
    for (const Call& call : state_->calls) methods.push_back(call.method);
    return methods;
}

size_t Recorder::Count(std::string_view method) const {
    size_t count = 0;
    for (const Call& call : state_->calls)
        if (call.method == method) ++count;
    return count;
}

int64_t Recorder::IndexOf(std::string_view method, std::function<bool(const Call&)> predicate, size_t from) const {
    const std::vector<Call>& calls = state_->calls;
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].method == method && (!predicate || predicate(calls[i]))) return static_cast<int64_t>(i);
    return -1;
}

const Call* Recorder::Find(std::string_view method, std::function<bool(const Call&)> predicate, size_t from) const {
    const int64_t index = IndexOf(method, std::move(predicate), from);
    return index < 0 ? nullptr : &state_->calls[static_cast<size_t>(index)];
}

// Pointers from Find end here; faults and scripts carry on.
void Recorder::Clear() { state_->calls.clear(); }
void Recorder::Pause(bool paused) { state_->paused = paused; }
bool Recorder::Paused() const { return state_->paused; }

Fault& Recorder::Fail(std::string method, HRESULT result) {
    return state_->faults.emplace_back(std::move(method), result);
}

void Recorder::Script(std::string method, std::vector<HRESULT> results) {
    // A second script for the same method queues behind what is left of the first.
    std::deque<HRESULT>& queue = state_->scripts[std::move(method)];
    queue.insert(queue.end(), results.begin(), results.end());
}

void Recorder::ClearFaults() {
    state_->faults.clear();
    state_->scripts.clear();
}

}  // namespace platform::d3d8
