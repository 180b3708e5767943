#pragma once
// The console serial-port panel's settings: the line settings and the connection mask of six of the
// console's own serial ports. Ports 1 to 5 keep a three-byte record each from console address 0x090
// (baud-rate index; data, stop and parity bits; mask); port 6 keeps its two line bytes at 0x114 and
// its mask at 0x11A. The panel writes a port's two line bytes together and a mask byte alone.

#include "protocol/schema/CommonNames.h"

#include <algorithm>
#include <array>

namespace zep::schema {


// The four line settings and the mask of one port (ports 1 to 5 as arrays over the records). Bits
// 5-7 of the line byte are not the panel's and keep their value. The baud-rate index may hold a
// value outside the list (0xFF on a port never set): it is shown as no choice and kept as read.
constexpr auto SerialPort(std::string_view baud, std::string_view dataBits, std::string_view stopBits,
                          std::string_view parity, std::string_view mask, uint32_t lineAddress,
                          uint32_t maskAddress, uint16_t count, uint16_t stride) {
    return std::to_array<Field>({
        {.name = baud, .address = lineAddress, .kind = Kind::U8, .max = 13, .names = kBaudRates,
         .writeBytes = 2, .count = count, .stride = stride},
        {.name = dataBits, .address = lineAddress + 1, .kind = Kind::Bits, .bit = 0, .width = 1,
         .names = kDataBits, .writeOffset = -1, .writeBytes = 2, .count = count, .stride = stride},
        {.name = stopBits, .address = lineAddress + 1, .kind = Kind::Bits, .bit = 1, .width = 2,
         .names = kStopBits, .writeOffset = -1, .writeBytes = 2, .count = count, .stride = stride},
        {.name = parity, .address = lineAddress + 1, .kind = Kind::Bits, .bit = 3, .width = 2, .max = 2,
         .names = kParities, .writeOffset = -1, .writeBytes = 2, .count = count, .stride = stride},
        // Bit q - 1: the port is connected to port q.
        {.name = mask, .address = maskAddress, .kind = Kind::U8, .count = count, .stride = stride},
    });
}

inline constexpr auto kConsoleSerialPortsFields = [] {
    const auto ports1to5 = SerialPort("serial.port{}.baud", "serial.port{}.data_bits", "serial.port{}.stop_bits",
                                      "serial.port{}.parity", "serial.port{}.connected", 0x090, 0x092, 5, 3);
    auto port6 = SerialPort("serial.port6.baud", "serial.port6.data_bits", "serial.port6.stop_bits",
                            "serial.port6.parity", "serial.port6.connected", 0x114, 0x11A, 1, 0);
    // Port 6 is the line of projector 1's RS-232 protocol: its two bytes, named from both pages.
    port6[0].viewOf = "projector1.rs232.line.baud";
    port6[1].viewOf = "projector1.rs232.line.data_bits";
    port6[2].viewOf = "projector1.rs232.line.stop_bits";
    port6[3].viewOf = "projector1.rs232.line.parity";
    std::array<Field, std::tuple_size_v<decltype(ports1to5)> + std::tuple_size_v<decltype(port6)>> all{};
    std::copy(port6.begin(), port6.end(), std::copy(ports1to5.begin(), ports1to5.end(), all.begin()));
    return all;
}();

} // namespace zep::schema
