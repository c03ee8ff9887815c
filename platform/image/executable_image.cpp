#include "platform/image/executable_image.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace love::platform::image {

namespace {

std::uint64_t le(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
    return value;
}

// Grows `end` to cover [offset, offset + size); false when that lies outside the file.
bool cover(std::uint64_t& end, std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    if (offset > fileSize || size > fileSize - offset) return false;
    end = std::max(end, offset + size);
    return true;
}

std::optional<std::vector<std::uint8_t>> readBlock(const ReadAt& read, std::uint64_t offset, std::uint64_t size,
                                                   std::uint64_t fileSize) {
    std::uint64_t ignored = 0;
    if (!cover(ignored, offset, size, fileSize)) return std::nullopt;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    if (!read(offset, block)) return std::nullopt;
    return block;
}

constexpr std::uint64_t kElfHeaderSize = 64;
constexpr std::uint64_t kElfProgramHeaderSize = 56;
constexpr std::uint64_t kElfSectionHeaderSize = 64;
constexpr std::uint64_t kElfNoBits = 8;  // SHT_NOBITS: takes no room in the file

std::optional<std::uint64_t> elfEnd(const ReadAt& read, std::uint64_t fileSize) {
    const auto header = readBlock(read, 0, kElfHeaderSize, fileSize);
    // 64-bit little-endian only: the programs this reads are built for x86-64.
    if (!header || (*header)[4] != 2 || (*header)[5] != 1) return std::nullopt;
    const std::uint64_t phOffset = le(*header, 32, 8);
    const std::uint64_t shOffset = le(*header, 40, 8);
    const std::uint64_t phEntry = le(*header, 54, 2);
    const std::uint64_t phCount = le(*header, 56, 2);
    const std::uint64_t shEntry = le(*header, 58, 2);
    std::uint64_t shCount = le(*header, 60, 2);
    std::uint64_t end = kElfHeaderSize;

    if (phCount > 0) {
        if (phEntry < kElfProgramHeaderSize) return std::nullopt;
        const auto table = readBlock(read, phOffset, phEntry * phCount, fileSize);
        if (!table || !cover(end, phOffset, table->size(), fileSize)) return std::nullopt;
        for (std::uint64_t i = 0; i < phCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(i * phEntry);
            if (!cover(end, le(*table, at + 8, 8), le(*table, at + 32, 8), fileSize)) return std::nullopt;
        }
    }
    if (shOffset != 0) {
        if (shEntry < kElfSectionHeaderSize) return std::nullopt;
        if (shCount == 0) {  // more than 0xff00 sections: the count is in the first header's size
            const auto first = readBlock(read, shOffset, kElfSectionHeaderSize, fileSize);
            if (!first) return std::nullopt;
            shCount = le(*first, 32, 8);
            if (shCount == 0 || shCount > 0xFFFFFFu) return std::nullopt;
        }
        const auto table = readBlock(read, shOffset, shEntry * shCount, fileSize);
        if (!table || !cover(end, shOffset, table->size(), fileSize)) return std::nullopt;
        for (std::uint64_t i = 0; i < shCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(i * shEntry);
            if (le(*table, at + 4, 4) == kElfNoBits) continue;
            if (!cover(end, le(*table, at + 24, 8), le(*table, at + 32, 8), fileSize)) return std::nullopt;
        }
    }
    return end;
}

constexpr std::uint64_t kPeSectionHeaderSize = 40;
constexpr std::uint64_t kCoffSymbolSize = 18;
constexpr std::uint64_t kSecurityDirectory = 4;  // its address is a file offset, not an RVA

std::optional<std::uint64_t> peEnd(const ReadAt& read, std::uint64_t fileSize) {
    const auto dos = readBlock(read, 0, 64, fileSize);
    if (!dos) return std::nullopt;
    const std::uint64_t peOffset = le(*dos, 0x3C, 4);
    const auto coff = readBlock(read, peOffset, 24, fileSize);
    if (!coff || std::memcmp(coff->data(), "PE\0\0", 4) != 0) return std::nullopt;
    const std::uint64_t sectionCount = le(*coff, 6, 2);
    const std::uint64_t symbolTable = le(*coff, 12, 4);
    const std::uint64_t symbolCount = le(*coff, 16, 4);
    const std::uint64_t optionalSize = le(*coff, 20, 2);
    const std::uint64_t optionalOffset = peOffset + 24;
    const auto optional = readBlock(read, optionalOffset, optionalSize, fileSize);
    if (!optional || optional->size() < 64) return std::nullopt;
    const std::uint64_t magic = le(*optional, 0, 2);
    if (magic != 0x10B && magic != 0x20B) return std::nullopt;
    std::uint64_t end = 0;
    if (!cover(end, 0, optionalOffset + optionalSize, fileSize)) return std::nullopt;
    if (!cover(end, 0, le(*optional, 60, 4), fileSize)) return std::nullopt;  // SizeOfHeaders

    const std::size_t directoryCountAt = magic == 0x20B ? 108 : 92;
    if (optional->size() >= directoryCountAt + 4) {
        const std::uint64_t directories = le(*optional, directoryCountAt, 4);
        const std::size_t securityAt = directoryCountAt + 4 + kSecurityDirectory * 8;
        if (directories > kSecurityDirectory && optional->size() >= securityAt + 8) {
            if (!cover(end, le(*optional, securityAt, 4), le(*optional, securityAt + 4, 4), fileSize)) {
                return std::nullopt;
            }
        }
    }

    const std::uint64_t sectionsOffset = optionalOffset + optionalSize;
    const auto sections = readBlock(read, sectionsOffset, sectionCount * kPeSectionHeaderSize, fileSize);
    if (!sections || !cover(end, sectionsOffset, sections->size(), fileSize)) return std::nullopt;
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * kPeSectionHeaderSize);
        const std::uint64_t rawSize = le(*sections, at + 16, 4);
        if (rawSize != 0 && !cover(end, le(*sections, at + 20, 4), rawSize, fileSize)) return std::nullopt;
    }

    if (symbolTable != 0) {
        // The string table follows the symbols; its first four bytes give its size, themselves included.
        const std::uint64_t strings = symbolTable + symbolCount * kCoffSymbolSize;
        const auto stringsSize = readBlock(read, strings, 4, fileSize);
        if (!stringsSize || !cover(end, strings, std::max<std::uint64_t>(4, le(*stringsSize, 0, 4)), fileSize)) {
            return std::nullopt;
        }
    }
    return end;
}

}  // namespace

std::optional<std::uint64_t> imageEnd(const ReadAt& read, std::uint64_t fileSize) {
    std::array<std::uint8_t, 4> magic{};
    if (fileSize < magic.size() || !read(0, magic)) return std::nullopt;
    if (std::memcmp(magic.data(),
                    "\x7f"
                    "ELF",
                    4) == 0)
        return elfEnd(read, fileSize);
    if (std::memcmp(magic.data(), "MZ", 2) == 0) return peEnd(read, fileSize);
    return std::nullopt;
}

std::vector<std::uint8_t> appendedData(const ReadAt& read, std::uint64_t fileSize, std::size_t limit) {
    const std::optional<std::uint64_t> end = imageEnd(read, fileSize);
    if (!end || *end >= fileSize) return {};
    const std::uint64_t count = std::min<std::uint64_t>(fileSize - *end, limit);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    if (!read(fileSize - count, bytes)) return {};
    return bytes;
}

}  // namespace love::platform::image
