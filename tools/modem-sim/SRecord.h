#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zefra::sim {

// Motorola S-record text: what a simulated modem checks in every line it receives, and
// images made up for tests, benchmarks and the demo.

// True when the line (its line end, CR and LF in any number, may follow) is one well-formed
// record: "S", a type digit, the byte count, address, data and a checksum that adds up.
bool CheckSRecordLine(std::string_view line);

// An image of dataBytes pseudo-random data bytes from a seed: an S0 record holding the
// header text, S3 records of perLine data bytes (at most 250) from address 0, and an S7 end
// record; each line ends with lineEnd.
std::string MakeSRecordImage(size_t dataBytes, size_t perLine = 32, uint32_t seed = 1,
                             const std::string& lineEnd = "\r\n",
                             std::string_view header = "zefra");

// One record of the given type with its address (as many bytes as the type takes) and data.
std::string MakeSRecord(int type, uint32_t address, std::string_view data);

}  // namespace zefra::sim
