// The video's file, written safely: everything goes to a temporary file in the same folder, which
// takes the real name only once it is complete. Until then an existing file of that name stays as
// it was, and a failure, an exception or Ctrl-C leaves no file behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace love::video {

class OutputFile {
public:
    // Creates the temporary file next to `path`; null, with the reason in `error`, when it cannot.
    static std::unique_ptr<OutputFile> create(const std::string& path, std::string& error);
    ~OutputFile();  // removes the temporary file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where to write meanwhile.
    const std::string& temporaryPath() const { return temporary_; }
    // Makes the complete file durable and gives it its real name; false, with the reason, when it cannot.
    bool commit(std::string& error);

private:
    OutputFile(std::string path, std::string temporary);

    std::string path_;
    std::string temporary_;
    bool committed_ = false;
};

// The size of a file in bytes; -1 when it cannot be read.
std::int64_t fileSize(const std::string& path);

}  // namespace love::video
