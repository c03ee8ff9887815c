// Where a program's image ends in its file: nothing follows a program as the build links it, a
// card appended to it is found whole (or its last bytes, up to a limit), and a file whose headers
// point past its end, or that is no program, has nothing appended.
#include "platform/image/executable_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using love::platform::image::appendedData;
using love::platform::image::imageEnd;

love::platform::image::ReadAt readerOf(const Bytes& file) {
    return [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset > file.size() || into.size() > file.size() - offset) return false;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return true;
    };
}

Bytes ownFile() {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(Bytes& file, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A PE32+ file as a linker lays it out: headers (0x400), one section of raw data (0x400 at
// 0x400), a COFF symbol table of two symbols and its string table of 0x20 bytes.
Bytes smallPe() {
    Bytes file(0x400 + 0x400 + 2 * 18 + 0x20, 0);
    file[0] = 'M';
    file[1] = 'Z';
    put(file, 0x3C, 0x80, 4);
    std::copy_n("PE\0\0", 4, file.begin() + 0x80);
    put(file, 0x80 + 6, 1, 2);       // sections
    put(file, 0x80 + 12, 0x800, 4);  // symbol table
    put(file, 0x80 + 16, 2, 4);      // symbols
    put(file, 0x80 + 20, 240, 2);    // optional header size
    put(file, 0x98, 0x20B, 2);       // PE32+
    put(file, 0x98 + 60, 0x400, 4);  // size of headers
    put(file, 0x98 + 108, 16, 4);    // data directories
    const std::size_t section = 0x98 + 240;
    put(file, section + 16, 0x400, 4);   // raw size
    put(file, section + 20, 0x400, 4);   // raw data
    put(file, 0x800 + 2 * 18, 0x20, 4);  // string table size
    return file;
}

TEST(ExecutableImage, NothingFollowsAProgramAsLinkedAndAnAppendedCardIsFoundWhole) {
    for (const auto& [kind, program] :
         {std::pair{"this test's own ELF file", ownFile()}, std::pair{"a PE file", smallPe()}}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(imageEnd(readerOf(program), program.size()), program.size());
        EXPECT_TRUE(appendedData(readerOf(program), program.size(), 1 << 20).empty());

        Bytes made = program;
        const Bytes card = {'a', 'c', 'a', 'r', 'd', 0, 1, 2};
        made.insert(made.end(), card.begin(), card.end());
        EXPECT_EQ(appendedData(readerOf(made), made.size(), 1 << 20), card);
        EXPECT_EQ(appendedData(readerOf(made), made.size(), 3), Bytes(card.end() - 3, card.end()));
    }
}

TEST(ExecutableImage, ACutProgramOrAnotherFileHasNothingAppended) {
    const Bytes own = ownFile();
    const Bytes pe = smallPe();
    Bytes elfCut(own.begin(), own.end() - 1);  // the section headers' last byte is gone
    Bytes peCut(pe.begin(), pe.end() - 1);     // so is the string table's
    Bytes peBadSection = pe;
    put(peBadSection, 0x98 + 240 + 20, 0xFFFFFFF0u, 4);
    const Bytes text = {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'};
    for (const auto& [name, file] : {std::pair{"ELF cut short", elfCut}, std::pair{"PE cut short", peCut},
                                     std::pair{"PE section beyond the file", peBadSection}, std::pair{"a script", text},
                                     std::pair{"empty", Bytes{}}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(imageEnd(readerOf(file), file.size()).has_value());
        EXPECT_TRUE(appendedData(readerOf(file), file.size(), 1 << 20).empty());
    }
}

}  // namespace
