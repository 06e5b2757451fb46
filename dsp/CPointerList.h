#pragma once
// Doubly linked list of untyped pointers with an iteration position and an optional array view.
// The list owns its link records only, never the objects its pointers designate.
// Operations call each other through the virtual table, so an override of Push also
// changes Add, operator= and Assign.

#include <cstdint>
#include <memory>

namespace SDO {

class CPointerList {
public:
    struct Item {
        void* data = nullptr;
        Item* prev = nullptr;
        std::unique_ptr<Item> next;
    };

    // Constant-time indexed access between BeginArrayOperation and EndArrayOperation.
    class CArray {
    public:
        CArray() = default;
        virtual ~CArray() { CArray::Clear(); }
        CArray(const CArray&) = delete;
        CArray& operator=(const CArray&) = delete;

        virtual void Clear();
        // Entries of a new array are unspecified until the caller fills them.
        virtual void** Alloc(int32_t n);

        int32_t count = 0;
        std::unique_ptr<void*[]> pointers;
    };

    CPointerList() = default;
    virtual ~CPointerList() { CPointerList::Clear(); }
    CPointerList(const CPointerList&) = delete;

    virtual Item* _Next();
    // Copies the source's pointers in order; assigning a list to itself keeps it as it is.
    virtual int operator=(CPointerList& source);
    // Moves the source's pointers into this list and empties the source.
    virtual void Assign(CPointerList& source);
    virtual int32_t Count() { return count; }
    virtual void Clear();
    virtual void Add(void* pointer) { Push(pointer); }
    virtual void Push(void* pointer);
    virtual void* Pop();
    virtual void Delete(void* pointer);
    virtual void Delete(int32_t index);
    virtual void* At(int32_t index);
    virtual void* operator[](int32_t index) { return At(index); }
    virtual void* First() { return first ? first->data : nullptr; }
    virtual void* Last() { return last ? last->data : nullptr; }
    virtual void* Next();
    virtual void* Current() { return current ? current->data : nullptr; }
    virtual void Rewind() { current = first.get(); }
    virtual void** BeginArrayOperation();
    virtual void EndArrayOperation();

private:
    void append(void* pointer);
    void unlink(Item* item);

    CArray array;
    std::unique_ptr<Item> first;
    Item* last = nullptr;
    Item* current = nullptr;
    int32_t count = 0;
};

} // namespace SDO
