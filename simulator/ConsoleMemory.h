#pragma once
// The console's settings memory: one flat block from address 0x0000 to 0x4FFF, which holds every
// range of the address map and the read-all's end marker at 0x800. It can be kept in a state file
// between runs.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zep::sim {

class ConsoleMemory {
public:
    static constexpr uint32_t kSize = 0x5000;

    // Bytes at the address; addresses beyond the memory read as zero.
    std::vector<uint8_t> Read(uint32_t address, size_t n) const;
    // Stores the bytes; those beyond the memory are dropped.
    void Write(uint32_t address, const uint8_t* bytes, size_t n);
    std::vector<uint8_t> Snapshot() const;
    void Restore(const std::vector<uint8_t>& bytes);

    // State file: "AAAA: XX XX ..." lines of 16 bytes for every row that is not all zero; lines
    // starting with '#' are comments. Load replaces the whole memory. On failure `error` says why.
    bool Load(const std::string& path, std::string& error);
    bool Save(const std::string& path, std::string& error) const;

private:
    mutable std::mutex lock_;
    std::vector<uint8_t> bytes_ = std::vector<uint8_t>(kSize, 0);
};

} // namespace zep::sim
