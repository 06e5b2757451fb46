#include "core/script/ScriptArraySort.h"

#include "core/script/ScriptNestedCalls.h"

#include <scriptarray.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

using namespace AngelScript;

namespace scriptsort {
namespace {

using scriptnested::Halt;
using scriptnested::NestedCalls;

// Runs of this many elements are sorted by insertion before they are merged.
constexpr std::size_t RUN = 20;

// A stable sort in place by symmetric merging (Kim and Kutzner): runs sorted by
// insertion, then merged pairwise in rounds of doubling width. Each merge finds by
// binary search where the two runs cross and rotates the middle, then merges both
// sides: O(n log n) comparisons, O(n log² n) swaps, recursion O(log n) deep, and no
// memory beside the array. Whatever `Order` answers (an opCmp may contradict itself),
// every index stays within the range and every step is a swap.
//
// `Order` compares two slots: 1 when the first goes before the second, 0 when not,
// and -1 when it could not tell (its script code failed; `halt()` says why).
template <class Slot, class Order> class StableSort {
public:
    StableSort(Slot* data, Order& order, std::size_t comparisonCost)
        : data_(data), order_(order), comparisonCost_(comparisonCost) {}

    Halt run(std::size_t n) {
        for (std::size_t a = 0; a < n && !halted(); a += RUN) insertion(a, a + RUN < n ? a + RUN : n);
        for (std::size_t width = RUN; width < n && !halted(); width *= 2)
            for (std::size_t a = 0; a + width < n && !halted(); a += 2 * width)
                symMerge(a, a + width, a + 2 * width < n ? a + 2 * width : n);
        return halt_;
    }

private:
    bool halted() const { return halt_ != Halt::none; }

    void spend(std::size_t units) {
        if (clock_.late(units) && halt_ == Halt::none) halt_ = Halt::time;
    }

    // data[i] goes before data[j]; false once the sort is halted.
    bool less(std::size_t i, std::size_t j) {
        if (halted()) return false;
        spend(comparisonCost_);
        const int answer = order_(data_[i], data_[j]);
        if (answer < 0) halt_ = order_.halt();
        return answer > 0;
    }

    void swap(std::size_t i, std::size_t j) {
        std::swap(data_[i], data_[j]);
        spend(1);
    }

    void insertion(std::size_t a, std::size_t b) {
        for (std::size_t i = a + 1; i < b && !halted(); ++i)
            for (std::size_t j = i; j > a && less(j, j - 1); --j) swap(j, j - 1);
    }

    // [a, b) reversed; stops part-way once halted (a permutation all the same).
    void reverse(std::size_t a, std::size_t b) {
        while (a + 1 < b && !halted()) swap(a++, --b);
    }

    // [a, m) and [m, b) change places.
    void rotate(std::size_t a, std::size_t m, std::size_t b) {
        reverse(a, m);
        reverse(m, b);
        reverse(a, b);
    }

    // Merges the sorted runs [a, m) and [m, b), a < m < b.
    void symMerge(std::size_t a, std::size_t m, std::size_t b) {
        if (halted()) return;
        if (m - a == 1) {
            // One element on the left: it goes before the first of the right not before it.
            std::size_t i = m, j = b;
            while (i < j) {
                const std::size_t h = i + (j - i) / 2;
                if (less(h, a))
                    i = h + 1;
                else
                    j = h;
            }
            for (std::size_t k = a; k + 1 < i && !halted(); ++k) swap(k, k + 1);
            return;
        }
        if (b - m == 1) {
            // One element on the right: it goes after the last of the left not after it.
            std::size_t i = a, j = m;
            while (i < j) {
                const std::size_t h = i + (j - i) / 2;
                if (!less(m, h))
                    i = h + 1;
                else
                    j = h;
            }
            for (std::size_t k = m; k > i && !halted(); --k) swap(k, k - 1);
            return;
        }
        const std::size_t mid = a + (b - a) / 2;
        const std::size_t n = mid + m;
        std::size_t start = m > mid ? n - b : a;
        std::size_t r = m > mid ? mid : m;
        const std::size_t p = n - 1;
        while (start < r) {
            const std::size_t c = start + (r - start) / 2;
            if (!less(p - c, c))
                start = c + 1;
            else
                r = c;
        }
        const std::size_t end = n - start;
        if (start < m && m < end) rotate(start, m, end);
        if (a < start && start < mid) symMerge(a, start, mid);
        if (mid < end && end < b) symMerge(mid, end, b);
    }

    Slot* data_;
    Order& order_;
    std::size_t comparisonCost_;
    scriptnested::WorkCheck clock_;
    Halt halt_ = Halt::none;
};

// ---- orders ----------------------------------------------------------------------------

// Numbers and enums by value, as the add-on compares them (its `<`, the operands swapped
// for descending). 64-bit integers by their whole value.
template <class Value> struct ValueOrder {
    bool ascending;
    int operator()(const Value& a, const Value& b) const { return ascending ? a < b : b < a; }
    Halt halt() const { return Halt::none; }
};

// Objects (and handles) by their type's opCmp: `a.opCmp(b) < 0`, null handles before
// every object when ascending, after when descending.
struct OpCmpOrder {
    bool ascending;
    asIScriptFunction* cmpFunc;
    NestedCalls& calls;

    int operator()(void* x, void* y) const {
        void* a = ascending ? x : y;
        void* b = ascending ? y : x;
        if (!a) return b ? 1 : 0;
        if (!b) return 0;
        asIScriptContext* ctx = calls.context();
        if (ctx->Prepare(cmpFunc) < 0 || ctx->SetObject(a) < 0 || ctx->SetArgObject(0, b) < 0) return -1;
        if (!calls.execute()) return -1;
        return static_cast<int>(ctx->GetReturnDWord()) < 0 ? 1 : 0;
    }
    Halt halt() const { return calls.halt() == Halt::none ? Halt::aborted : calls.halt(); }
};

// A script's `bool less(const T &in a, const T &in b)`. It is handed what the add-on
// hands it: the element in the array's own memory (an object by its address, a
// handle or number by the address of its slot).
template <class Slot> struct CallbackOrder {
    asIScriptFunction* less;
    bool slotHoldsObject;
    NestedCalls& calls;

    void* argument(Slot& slot) const {
        if (!slotHoldsObject) return &slot;
        void* object = nullptr;
        std::memcpy(&object, &slot, sizeof object);
        return object;
    }

    int operator()(Slot& a, Slot& b) const {
        asIScriptContext* ctx = calls.context();
        if (ctx->Prepare(less) < 0 || ctx->SetArgAddress(0, argument(a)) < 0 || ctx->SetArgAddress(1, argument(b)) < 0)
            return -1;
        if (!calls.execute()) return -1;
        return *static_cast<const bool*>(ctx->GetAddressOfReturnValue()) ? 1 : 0;
    }
    Halt halt() const { return calls.halt() == Halt::none ? Halt::aborted : calls.halt(); }
};

// ---- entry points ------------------------------------------------------------------------

void raise(const char* text) {
    if (asIScriptContext* ctx = asGetActiveContext()) ctx->SetException(text);
}

// A sort of numbers halted only by time: the script stops at once.
void stopIfLate(Halt how) {
    if (how == Halt::time) scriptnested::stopRunningScript();
}

template <class Value> void sortValues(CScriptArray& array, asUINT start, asUINT count, bool ascending) {
    ValueOrder<Value> order{ascending};
    auto* data = static_cast<Value*>(array.GetBuffer()) + start;
    stopIfLate(StableSort<Value, ValueOrder<Value>>(data, order, 1).run(count));
}

bool isPrimitive(int typeId) { return (typeId & ~asTYPEID_MASK_SEQNBR) == 0; }

template <class Slot> void sortSlotsByCallback(CScriptArray& array, asIScriptFunction* less, asUINT start, asUINT count) {
    const int typeId = array.GetElementTypeId();
    NestedCalls calls(array.GetArrayObjectType()->GetEngine());
    if (!calls.context()) return;
    CallbackOrder<Slot> order{less, (typeId & asTYPEID_MASK_OBJECT) && !(typeId & asTYPEID_OBJHANDLE), calls};
    auto* data = static_cast<Slot*>(array.GetBuffer()) + start;
    calls.finish(StableSort<Slot, CallbackOrder<Slot>>(data, order, scriptnested::SCRIPT_COMPARISON).run(count));
}

} // namespace

void sortByOrder(CScriptArray& array, asUINT startAt, asUINT count, bool ascending) {
    const int typeId = array.GetElementTypeId();
    asITypeInfo* arrayType = array.GetArrayObjectType();
    asIScriptEngine* engine = arrayType->GetEngine();
    const scriptnested::AddOnArrayCache* cache = scriptnested::addOnArrayCache(arrayType);
    if (!isPrimitive(typeId) && (!cache || !cache->cmpFunc)) {
        scriptnested::raiseNotComparable(arrayType, cache && cache->cmpFuncReturnCode == asMULTIPLE_FUNCTIONS, "opCmp");
        return;
    }
    if (count < 2) return;
    if (startAt >= array.GetSize() || std::uint64_t{startAt} + count > array.GetSize()) {
        raise("Index out of bounds");
        return;
    }
    switch (typeId) {
    case asTYPEID_BOOL: return sortValues<bool>(array, startAt, count, ascending);
    case asTYPEID_INT8: return sortValues<std::int8_t>(array, startAt, count, ascending);
    case asTYPEID_UINT8: return sortValues<std::uint8_t>(array, startAt, count, ascending);
    case asTYPEID_INT16: return sortValues<std::int16_t>(array, startAt, count, ascending);
    case asTYPEID_UINT16: return sortValues<std::uint16_t>(array, startAt, count, ascending);
    case asTYPEID_INT32: return sortValues<std::int32_t>(array, startAt, count, ascending);
    case asTYPEID_UINT32: return sortValues<std::uint32_t>(array, startAt, count, ascending);
    case asTYPEID_INT64: return sortValues<std::int64_t>(array, startAt, count, ascending);
    case asTYPEID_UINT64: return sortValues<std::uint64_t>(array, startAt, count, ascending);
    case asTYPEID_FLOAT: return sortValues<float>(array, startAt, count, ascending);
    case asTYPEID_DOUBLE: return sortValues<double>(array, startAt, count, ascending);
    default: break;
    }
    if (isPrimitive(typeId)) return sortValues<std::int32_t>(array, startAt, count, ascending); // enums
    NestedCalls calls(engine);
    if (!calls.context()) return;
    OpCmpOrder order{ascending, cache->cmpFunc, calls};
    auto* data = static_cast<void**>(array.GetBuffer()) + startAt;
    calls.finish(StableSort<void*, OpCmpOrder>(data, order, scriptnested::SCRIPT_COMPARISON).run(count));
}

void sortByCallback(CScriptArray& array, asIScriptFunction* less, asUINT startAt, asUINT count) {
    if (count < 2) return;
    const asUINT size = array.GetSize();
    if (startAt > size) {
        raise("Index out of bounds");
        return;
    }
    const asUINT end = std::uint64_t{startAt} + count > size ? size : startAt + count;
    if (end - startAt < 2 || !less) return;
    const int typeId = array.GetElementTypeId();
    const int slot = (typeId & asTYPEID_MASK_OBJECT)
                         ? static_cast<int>(sizeof(void*))
                         : array.GetArrayObjectType()->GetEngine()->GetSizeOfPrimitiveType(typeId);
    switch (slot) {
    case 1: return sortSlotsByCallback<std::uint8_t>(array, less, startAt, end - startAt);
    case 2: return sortSlotsByCallback<std::uint16_t>(array, less, startAt, end - startAt);
    case 4: return sortSlotsByCallback<std::uint32_t>(array, less, startAt, end - startAt);
    default: return sortSlotsByCallback<std::uint64_t>(array, less, startAt, end - startAt);
    }
}

} // namespace scriptsort
