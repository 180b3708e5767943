#pragma once
// The locked byte FIFO of every transport: receive buffers, transmit queues, the module-data queue.
// Storage comes straight from the OS page allocator in 8 MiB steps, so a busy link never reallocates
// in practice, and the held bytes always start at the front of the block.

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace zep {

class LockedByteQueue {
public:
    static constexpr uint32_t kAllocationStep = 8u * 1024u * 1024u;

    LockedByteQueue() = default;
    virtual ~LockedByteQueue();
    LockedByteQueue(const LockedByteQueue&) = delete;
    LockedByteQueue& operator=(const LockedByteQueue&) = delete;

    // Copies n bytes to the back, growing first if needed. Returns n, or 0 when the OS could not
    // supply a larger block (the held bytes are then unchanged and the new bytes are dropped).
    size_t Append(const void* data, size_t n);

    // Address of the first held byte (null before the first allocation). It stays valid only until
    // the next Append or Reserve: a consumer on another thread parses with ParseFront instead.
    const uint8_t* Data() const;
    size_t Size() const;
    uint32_t Capacity() const;

    // Removes min(n, held size) bytes from the front; returns how many.
    size_t Consume(size_t n);

    // Drops everything held and keeps at least 8 MiB reserved.
    void Clear();

    // Calls parse(data, size) on the held bytes with the lock held for the whole call, so no Append
    // can move the block underneath, then removes as many bytes as parse returned. Returns that count.
    // parse may call other operations of this buffer (the lock is recursive) but must not wait for
    // another thread that appends to it.
    template <typename Parse>
    size_t ParseFront(Parse&& parse) {
        std::lock_guard guard(lock_);
        const size_t count = parse(static_cast<const uint8_t*>(begin_), HeldSize());
        return ConsumeLocked(count);
    }

private:
    size_t HeldSize() const { return begin_ ? static_cast<size_t>(end_ - begin_) : 0; }
    void Reserve(size_t n);
    bool Reallocate(size_t size);
    size_t ConsumeLocked(size_t n);

    uint8_t* begin_ = nullptr;
    uint8_t* end_ = nullptr;
    uint32_t capacity_ = 0;
    mutable std::recursive_mutex lock_;
};

} // namespace zep
