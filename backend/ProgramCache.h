#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace iron::backend {

// Linked GL programs kept between runs (glGetProgramBinary), so that a later start skips
// compiling its shaders: on a software rasteriser the first compile of a run costs a tenth of
// the time to the first frame. One file holds an entry per program, each tied to the text of
// its shaders, and the whole file to the driver that made it. Whatever does not match (another
// driver, changed shaders, a damaged file) or a binary the driver refuses means compiling from
// source, as without the cache; the file is then written again.
class ProgramCache {
  public:
    // Off: Load finds nothing, Store keeps nothing.
    ProgramCache() = default;
    // path: the file, read now when it exists. driver: the GL's vendor, renderer and version
    // strings, which a binary is only good for. Needs the GL context current.
    ProgramCache(std::string path, std::string driver);

    bool Enabled() const { return !path_.empty(); }
    // A program made from the binary kept for these shaders; 0 when there is none, or the
    // driver refuses it (that entry is then dropped).
    unsigned Load(const char* vs, const char* fs);
    // Keeps the binary of a program just linked from these shaders and writes the file.
    void Store(const char* vs, const char* fs, unsigned program);
    // Programs Load made from binaries so far.
    int Loaded() const { return loaded_; }

    // The driver text of the current GL context, as the constructor takes it.
    static std::string CurrentDriver();

  private:
    struct Entry {
        uint32_t format = 0;
        std::vector<uint8_t> bytes;
    };
    void Read();
    void Write() const;
    std::string path_;
    uint64_t driver_ = 0;
    std::unordered_map<uint64_t, Entry> entries_;
    int loaded_ = 0;
};

}  // namespace iron::backend
