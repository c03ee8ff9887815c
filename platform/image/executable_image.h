// Where a program's executable image ends in its file, so that what was appended after it (a card
// from love-show-make) can be told apart from the program itself. Reads 64-bit ELF and PE files
// from their headers; every backend reads its own file through this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace love::platform::image {

// Fills the span from this offset of the file; false if the file holds fewer bytes there.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The first byte after everything the headers account for: the ELF program and section headers
// and what they describe; the PE headers, section data, symbol and string table and certificate
// table. Nothing when the file is neither, or its headers point outside a file of this size.
std::optional<std::uint64_t> imageEnd(const ReadAt& read, std::uint64_t fileSize);

// The bytes after the image, at most the last `limit` of them; empty when nothing follows the
// image, the image's end cannot be told, or the read fails.
std::vector<std::uint8_t> appendedData(const ReadAt& read, std::uint64_t fileSize, std::size_t limit);

}  // namespace love::platform::image
