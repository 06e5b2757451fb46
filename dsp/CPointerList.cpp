/*
 * Each link record owns its follower through next, while prev, last and current are raw pointers
 * into that chain. Single records enter only through append and leave only through unlink, and
 * both of them keep count. Lookups by index or by value rewind the one shared position and walk it
 * with _Next. BeginArrayOperation copies the pointers into a CArray and empties the list until
 * EndArrayOperation rebuilds it from them.
 */
#include "dsp/CPointerList.h"

namespace SDO {

void CPointerList::CArray::Clear() {
    if (!pointers) return;
    pointers.reset();
    count = 0;
}

// Any earlier array is released first; an n of zero or less leaves no array and returns null.
void** CPointerList::CArray::Alloc(int32_t n) {
    Clear();
    if (n > 0) {
        pointers = std::make_unique_for_overwrite<void*[]>(static_cast<size_t>(n));
        count = n;
    }
    return pointers.get();
}

CPointerList::Item* CPointerList::_Next() {
    Item* item = current;
    if (item != nullptr) current = item->next.get();
    return item;
}

void* CPointerList::Next() {
    Item* item = _Next();
    return item ? item->data : nullptr;
}

void CPointerList::append(void* pointer) {
    auto item = std::make_unique<Item>();
    item->data = pointer;
    Item* added = item.get();
    if (last == nullptr) {
        first = std::move(item);
    } else {
        added->prev = last;
        last->next = std::move(item);
    }
    last = added;
    current = added;
    ++count;
}

void CPointerList::Push(void* pointer) {
    // No record ever holds null, so a null from Next or At always means there is no record there.
    if (pointer == nullptr) return;
    append(pointer);
}

void* CPointerList::Pop() {
    if (count == 0 || last == nullptr) return nullptr;
    void* data = last->data;
    unlink(last);
    // The position moves to the new last record, or to null once the list is empty.
    current = last;
    return data;
}

// Detaches the record from the chain and releases it; the position is the caller's business.
void CPointerList::unlink(Item* item) {
    Item* prev = item->prev;
    std::unique_ptr<Item>& owner = prev ? prev->next : first;
    // released keeps the record alive until the return, so its next can still be moved out below.
    std::unique_ptr<Item> released = std::move(owner);
    owner = std::move(item->next);
    if (owner) owner->prev = prev;
    else last = prev;
    --count;
}

void CPointerList::Delete(void* pointer) {
    if (pointer == nullptr) return;
    Rewind();
    Item* item;
    while ((item = _Next()) != nullptr) {
        if (item->data == pointer) {
            // The walk already moved the position past the record: it stays on its follower.
            unlink(item);
            return;
        }
    }
}

void CPointerList::Delete(int32_t index) {
    if (count == 0 || index < 0 || index >= count) return;
    Rewind();
    Item* item = nullptr;
    // This takes index + 1 steps: index 2 takes the third record and leaves the position on the
    // fourth.
    for (int32_t i = 0; i <= index; ++i) item = _Next();
    if (item != nullptr) unlink(item);
}

void* CPointerList::At(int32_t index) {
    if (count == 0 || index < 0 || index >= count) return nullptr;
    Rewind();
    Item* item = nullptr;
    for (int32_t i = 0; i <= index; ++i) item = _Next();
    return item ? item->data : nullptr;
}

void CPointerList::Clear() {
    // Iterative release: a recursive chain of owners would overflow the stack on long lists.
    while (first) first = std::move(first->next);
    last = nullptr;
    current = nullptr;
    count = 0;
}

int CPointerList::operator=(CPointerList& source) {
    if (&source == this) return 0;
    // Push is virtual, so an override decides what is copied; the source's position ends past its
    // last record.
    Clear();
    source.Rewind();
    while (void* pointer = source.Next()) Push(pointer);
    return 0;
}

void CPointerList::Assign(CPointerList& source) {
    if (&source == this) return;
    *this = source;
    source.Clear();
}

void** CPointerList::BeginArrayOperation() {
    if (count == 0) return nullptr;
    void** entries = array.Alloc(count);
    Rewind();
    int32_t i = 0;
    while (Item* item = _Next()) entries[i++] = item->data;
    Clear();
    return array.pointers.get();
}

void CPointerList::EndArrayOperation() {
    if (!array.pointers || array.count == 0) return;
    Clear();
    for (int32_t i = 0; i < array.count; ++i) {
        // Entries the caller set to null are dropped, and anything pushed since
        // BeginArrayOperation was discarded by the Clear above.
        if (array.pointers[i] != nullptr) append(array.pointers[i]);
    }
    array.Clear();
}

} // namespace SDO
