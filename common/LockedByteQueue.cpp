/*
 * Holds a byte FIFO in one anonymous mmap block, with the held bytes always running from begin_ to
 * end_ at the block's start. Append grows the block through Reallocate to a multiple of
 * kAllocationStep, copying the held bytes into a fresh mapping. Consume and ParseFront move the
 * remaining bytes to the front with memmove. Reserve never shrinks the block. The public calls
 * take the recursive lock_, and the private helpers run under it.
 */
#include "common/LockedByteQueue.h"

#include "common/DebugLog.h"

#include <cstring>
#include <limits>
#include <sys/mman.h>

namespace zep {
namespace {

// Smallest multiple of 8 MiB that is >= size (0 for 0); 0 also when that would not fit 32 bits.
uint64_t RoundToStep(uint64_t size) {
    const uint64_t step = LockedByteQueue::kAllocationStep;
    // Example: 1 byte rounds to 8 MiB and 8 MiB + 1 rounds to 16 MiB. Anything above 4088 MiB, the
    // largest step that fits 32 bits, gives 0.
    const uint64_t rounded = (size + step - 1) / step * step;
    return rounded > std::numeric_limits<uint32_t>::max() ? 0 : rounded;
}

} // namespace

LockedByteQueue::~LockedByteQueue() {
    // capacity_ is the length that was mapped.
    if (begin_) munmap(begin_, capacity_);
}

bool LockedByteQueue::Reallocate(size_t size) {
    const uint64_t rounded = RoundToStep(size);
    if (rounded == 0) {
        DebugLog(true, "LockedByteQueue: %zu bytes exceed the largest block\n", size);
        return false;
    }
    // The new block is mapped before the old one is released, so on failure the held bytes stay
    // where they were.
    void* block = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        DebugLog(true, "LockedByteQueue: no block of %llu bytes\n", static_cast<unsigned long long>(rounded));
        return false;
    }
    const size_t held = HeldSize();
    auto* newBegin = static_cast<uint8_t*>(block);
    if (held > 0) std::memcpy(newBegin, begin_, held);
    if (begin_) munmap(begin_, capacity_);
    begin_ = newBegin;
    end_ = newBegin + held;
    capacity_ = static_cast<uint32_t>(rounded);
    return true;
}

size_t LockedByteQueue::Append(const void* data, size_t n) {
    std::lock_guard guard(lock_);
    const size_t required = HeldSize() + n;
    // Grows only past the current capacity. Example: with a capacity of 8 MiB holding 8 MiB − 10
    // bytes, appending 20 bytes maps 16 MiB.
    if (required > capacity_ && !Reallocate(required)) return 0;
    // The n > 0 test also skips the copy when nothing has ever been mapped.
    if (n > 0) std::memcpy(end_, data, n);
    end_ += n;
    return n;
}

const uint8_t* LockedByteQueue::Data() const {
    std::lock_guard guard(lock_);
    // The pointer outlives the lock, so it only holds while no other thread appends.
    return begin_;
}

size_t LockedByteQueue::Size() const {
    std::lock_guard guard(lock_);
    return HeldSize();
}

uint32_t LockedByteQueue::Capacity() const {
    std::lock_guard guard(lock_);
    return capacity_;
}

void LockedByteQueue::Reserve(size_t n) {
    // Never reserves less than is held.
    if (begin_ && n < HeldSize()) return;
    const uint64_t size = RoundToStep(n);
    if (size == 0 || size <= capacity_) return; // never shrinks
    Reallocate(n);
}

size_t LockedByteQueue::ConsumeLocked(size_t n) {
    const size_t held = HeldSize();
    const size_t k = n < held ? n : held;
    if (k > 0) {
        // The regions overlap, so memmove is needed. The cost grows with the bytes that remain.
        std::memmove(begin_, begin_ + k, held - k);
        end_ -= k;
    }
    Reserve(HeldSize());
    return k;
}

size_t LockedByteQueue::Consume(size_t n) {
    std::lock_guard guard(lock_);
    return ConsumeLocked(n);
}

void LockedByteQueue::Clear() {
    std::lock_guard guard(lock_);
    end_ = begin_;
    // The bytes are dropped without unmapping. Reserve maps a first 8 MiB block when there is none
    // yet and leaves a larger block as it is.
    Reserve(kAllocationStep);
}

} // namespace zep
