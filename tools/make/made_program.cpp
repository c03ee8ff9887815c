#include "tools/make/made_program.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/image/executable_image.h"
#include "tools/video/output_file.h"

namespace love::make {

std::optional<std::vector<std::uint8_t>> readTemplateImage(const std::filesystem::path& file, ProgramKind kind,
                                                           std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the template '" + file.string() + "'";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read the template '" + file.string() + "'";
        return std::nullopt;
    }
    const char* wanted = kind == ProgramKind::Windows ? "a Windows program (.exe)" : "a Linux program";
    const bool elf = bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
    const bool pe = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
    const platform::image::ReadAt read = [&bytes](std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset > bytes.size() || into.size() > bytes.size() - offset) return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return true;
    };
    const std::optional<std::uint64_t> end = platform::image::imageEnd(read, bytes.size());
    if (!end || (kind == ProgramKind::Windows ? !pe : !elf)) {
        error = "the template '" + file.string() + "' is not " + wanted;
        return std::nullopt;
    }
    // A made program serves as a template too: its own card is left behind.
    bytes.resize(static_cast<std::size_t>(*end));
    return bytes;
}

bool writeMadeProgram(std::span<const std::uint8_t> image, std::span<const std::uint8_t> payload,
                      const std::filesystem::path& output, ProgramKind kind, std::string& error) {
    const std::unique_ptr<video::OutputFile> file = video::OutputFile::create(output.string(), error);
    if (!file) return false;
    {
        std::ofstream out(file->temporaryPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
        out.close();
        if (!out) {
            error = "cannot write '" + output.string() + "'";
            return false;
        }
    }
    if (kind == ProgramKind::Linux) {
        // Executable by whoever may read it.
        namespace fs = std::filesystem;
        std::error_code failed;
        const fs::perms readable = fs::status(file->temporaryPath(), failed).permissions();
        fs::perms executable = fs::perms::none;
        if ((readable & fs::perms::owner_read) != fs::perms::none) executable |= fs::perms::owner_exec;
        if ((readable & fs::perms::group_read) != fs::perms::none) executable |= fs::perms::group_exec;
        if ((readable & fs::perms::others_read) != fs::perms::none) executable |= fs::perms::others_exec;
        if (!failed) fs::permissions(file->temporaryPath(), executable, fs::perm_options::add, failed);
        if (failed) {
            error = "cannot make '" + output.string() + "' executable: " + failed.message();
            return false;
        }
    }
    return file->commit(error);
}

}  // namespace love::make
