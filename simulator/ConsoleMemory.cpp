/*
 * Keeps the settings memory as a fixed block of kSize bytes under one lock and moves it to and
 * from a text file. Out-of-range reads give zeros and out-of-range writes are dropped. Load parses
 * the whole file into a fresh zeroed block and applies it with Restore only if every line is
 * valid. Save writes Snapshot's copy as rows that Load reads back.
 */
#include "simulator/ConsoleMemory.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zep::sim {

std::vector<uint8_t> ConsoleMemory::Read(uint32_t address, size_t n) const {
    std::lock_guard guard(lock_);
    std::vector<uint8_t> result(n, 0);
    // Bytes past the end read as 0: Read(kSize - 2, 4) gives the two stored bytes, then two zeros.
    for (size_t i = 0; i < n && address + i < kSize; ++i) result[i] = bytes_[address + i];
    return result;
}

void ConsoleMemory::Write(uint32_t address, const uint8_t* bytes, size_t n) {
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < n && address + i < kSize; ++i) bytes_[address + i] = bytes[i];
}

std::vector<uint8_t> ConsoleMemory::Snapshot() const {
    std::lock_guard guard(lock_);
    return bytes_;
}

void ConsoleMemory::Restore(const std::vector<uint8_t>& bytes) {
    std::lock_guard guard(lock_);
    bytes_.assign(kSize, 0);
    // A shorter image leaves the rest zero, and a longer one is cut at kSize.
    for (size_t i = 0; i < bytes.size() && i < kSize; ++i) bytes_[i] = bytes[i];
}

bool ConsoleMemory::Load(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> loaded(kSize, 0);
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string addressText;
        fields >> addressText;
        unsigned address = 0;
        char colon = 0;
        // The first token must be hex followed at once by a colon, as in "0010:"; a space before
        // the colon fails.
        if (std::sscanf(addressText.c_str(), "%x%c", &address, &colon) != 2 || colon != ':' || address >= kSize) {
            error = path + ":" + std::to_string(lineNumber) + ": expected \"AAAA: XX XX ...\"";
            return false;
        }
        std::string byteText;
        for (uint32_t at = address; fields >> byteText; ++at) {
            unsigned value = 0;
            char rest = 0;
            // "%2x%c" reads at most two hex digits and must find nothing after them: "1E" passes,
            // but "123" and "1Z" fail, as does a byte that would land past the end.
            if (std::sscanf(byteText.c_str(), "%2x%c", &value, &rest) != 1 || at >= kSize) {
                error = path + ":" + std::to_string(lineNumber) + ": bad byte \"" + byteText + "\"";
                return false;
            }
            loaded[at] = static_cast<uint8_t>(value);
        }
    }
    Restore(loaded);
    return true;
}

bool ConsoleMemory::Save(const std::string& path, std::string& error) const {
    const std::vector<uint8_t> bytes = Snapshot();
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::trunc);
        if (!file) {
            error = "cannot write " + temporary;
            return false;
        }
        file << "# zep-console-sim settings memory: address, then 16 bytes (rows of zeros left out)\n";
        char text[8];
        for (uint32_t row = 0; row < kSize; row += 16) {
            bool zero = true;
            for (uint32_t i = 0; i < 16; ++i) zero = zero && bytes[row + i] == 0;
            // Rows of zeros can be left out because Load starts from a zeroed block.
            if (zero) continue;
            std::snprintf(text, sizeof text, "%04X:", row);
            file << text;
            for (uint32_t i = 0; i < 16; ++i) {
                std::snprintf(text, sizeof text, " %02X", bytes[row + i]);
                file << text;
            }
            file << '\n';
        }
        if (!file.flush()) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    // Writing path.tmp and then renaming it leaves the old file whole if writing fails.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

} // namespace zep::sim
