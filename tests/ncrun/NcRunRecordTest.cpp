// ncrun --record: the verification stream of a run, byte for byte.
#include "tools/ncrun/NcRunOptions.h"
#include "tools/ncrun/NcRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kGoldenFolder = std::string(WKAV_SOURCE_DIR) + "/tests/ncrun/golden/";

// Only builds the path and creates nothing. The process id keeps test processes running at the
// same time out of each other's files.
fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("wkav-ncrun-record-" + std::to_string(::getpid()) + "-" + name);
}

// Options that don't parse fail the calling test and give -1, leaving *out as it was. Otherwise
// *out gets the report followed by the error text.
int RunNcRun(std::vector<std::string> arguments, std::string* out = nullptr)
{
    NcRunOptions options;
    std::string error;
    if (!ParseNcRunOptions(arguments, options, error)) {
        ADD_FAILURE() << error;
        return -1;
    }
    std::ostringstream o, e;
    const int status = RunNcProgram(options, o, e);
    if (out) *out = o.str() + e.str();
    return status;
}

// Binary mode keeps the bytes unchanged on every platform; a file that can't be opened reads as an
// empty string.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The golden dump without its comment lines.
std::string GoldenDump(const fs::path& path)
{
    std::istringstream in(ReadText(path));
    std::string out;
    // Each kept line gets its newline back, so the result matches HexDump even if the golden file
    // lacks a final one.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

// One record a line, its bytes in hex: the header byte's kind and count give
// each record's size.
std::string HexDump(const std::string& bytes)
{
    std::string out;
    size_t at = 0;
    while (at < bytes.size()) {
        const unsigned header = static_cast<unsigned char>(bytes[at]);
        const unsigned kind = header & 0xF, n = header >> 4;
        // A header of 0x23 is kind 3 with n = 2, so the record takes 4 + 4 * 2 = 12 bytes. No size
        // is below 2, so the loop always advances.
        size_t size = kind == 3 ? 4 + 4 * n : kind == 4 ? 22 : 2 + 4 * n;
        // Kind 5 carries its length in the two bytes after the header, low byte first: 05 10 01
        // gives 4 + 0x0110 = 276. The length is read only when both bytes are there.
        if (kind == 5 && at + 3 <= bytes.size())
            size = 4 + (static_cast<unsigned char>(bytes[at + 1]) | static_cast<unsigned char>(bytes[at + 2]) << 8);
        // A record cut off by the end of the data becomes a shorter line, which then differs from
        // the golden dump.
        for (size_t i = at; i < at + size && i < bytes.size(); ++i) {
            // Room for a space, two digits and the terminating null.
            char hex[4];
            std::snprintf(hex, sizeof hex, i == at ? "%02x" : " %02x", static_cast<unsigned char>(bytes[i]));
            out += hex;
        }
        out += "\n";
        at += size;
    }
    return out;
}

TEST(NcRunRecord, ThreeLineProgramAsItsGoldenHexDump)
{
    const fs::path recording = Scratch("three.ncp");
    std::string report;
    // The empty mode is an ordinary run; both modes must record the same bytes.
    for (const char* mode : {"", "--verify"}) {
        std::vector<std::string> arguments = {"--ini", kGoldenFolder + "three.ini", "--record", recording.string(),
                                              kGoldenFolder + "three.nc"};
        if (*mode) arguments.insert(arguments.begin(), mode);
        ASSERT_EQ(RunNcRun(arguments, &report), 0) << mode << "\n" << report;
        EXPECT_EQ(HexDump(ReadText(recording)), GoldenDump(kGoldenFolder + "three.ncp.hex")) << (*mode ? mode : "run");
    }
    fs::remove(recording);
}

TEST(NcRunRecord, AnUnwritableRecordingStopsBeforeTheRun)
{
    std::string report;
    // The parent folder is never created, so the recording can't be opened.
    const fs::path nowhere = Scratch("no-such-folder") / "three.ncp";
    EXPECT_EQ(RunNcRun({"--record", nowhere.string(), kGoldenFolder + "three.nc"}, &report), 2);
    EXPECT_NE(report.find("cannot write the recording"), std::string::npos) << report;
    EXPECT_EQ(report.find("stop:"), std::string::npos) << report;
}

}  // namespace
