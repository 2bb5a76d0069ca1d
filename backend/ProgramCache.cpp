/*
 * Keeps linked program binaries in a map, keyed by a hash of both shader texts, and mirrors that
 * map in one file. The constructor decides whether the cache is on and reads the file; an empty
 * path is the off state that Load and Store test first. Load turns an entry into a GL program, and
 * Store adds an entry and rewrites the whole file. Both call GL, so the context must be current.
 */
#include "backend/ProgramCache.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Log.h"

namespace iron::backend {
namespace {

// "IRPC", then the layout's version: a file of another layout is read as no file.
constexpr char kMagic[4] = {'I', 'R', 'P', 'C'};
// Raise this when the order or width of the fields in Write and Read changes.
constexpr uint32_t kVersion = 1;
// Far above any program of ours; a length past it means a damaged file, not a big program.
constexpr uint32_t kMaxBinary = 16u << 20;
// Checked before the file is taken into memory.
constexpr size_t kMaxFile = 64u << 20;

// 64-bit FNV-1a. Passing an earlier result as h continues that hash, so pieces can be hashed in
// turn.
uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 14695981039346656037ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Entries hold this hash and not the shader text, so an edited shader simply looks up another key.
uint64_t KeyOf(const char* vs, const char* fs) {
    uint64_t h = Fnv1a(vs, std::strlen(vs));
    const uint8_t between = 0;  // so "ab"+"c" and "a"+"bc" differ
    h = Fnv1a(&between, 1, h);
    return Fnv1a(fs, std::strlen(fs), h);
}

// Appends the value's raw bytes in the machine's own order. The argument's type fixes the field's
// width, which is why Write casts sizes to uint32_t: a size_t could take 8 bytes where Read
// expects 4.
template <class T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Reads the file's fields in order; any read past the end fails and stays failed.
struct Reader {
    // A reference, so the string must outlive the reader.
    const std::string& data;
    size_t at = 0;
    bool ok = true;
    template <class T>
    T Get() {
        // A failed read gives zero, which lets callers read several fields and test ok once
        // afterwards.
        T v{};
        // at never passes the end, so this subtraction cannot wrap.
        if (!ok || data.size() - at < sizeof v) {
            ok = false;
            return v;
        }
        std::memcpy(&v, data.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

}  // namespace

ProgramCache::ProgramCache(std::string path, std::string driver) : path_(std::move(path)) {
#if defined(__EMSCRIPTEN__)
    // WebGL has no program binaries.
    path_.clear();
#else
    GLint formats = 0;
    // A driver may offer no binary format at all, and then nothing could be stored or loaded.
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) path_.clear();
#endif
    if (path_.empty()) return;
    // Must be set before Read, which compares the file against it.
    driver_ = Fnv1a(driver.data(), driver.size());
    Read();
}

std::string ProgramCache::CurrentDriver() {
    std::string text;
    for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
        const GLubyte* s = glGetString(e);
        text += s ? reinterpret_cast<const char*>(s) : "?";
        text += '\n';
    }
    return text;
}

// Fills a local map and hands it over only when every entry has passed, so one damaged entry
// discards the whole file. A file that does not exist is no error and logs nothing.
void ProgramCache::Read() {
    std::error_code ec;
    auto size = std::filesystem::file_size(path_, ec);
    if (ec || size > kMaxFile) return;
    std::ifstream in(path_, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{data};
    char magic[4] = {};
    for (char& c : magic) c = r.Get<char>();
    if (!r.ok || std::memcmp(magic, kMagic, 4) != 0 || r.Get<uint32_t>() != kVersion) return;
    // Binaries of another driver (or another version of it) would only be refused.
    if (r.Get<uint64_t>() != driver_) return;
    uint32_t count = r.Get<uint32_t>();
    std::unordered_map<uint64_t, Entry> entries;
    // A damaged count does no harm by itself, as the loop ends at the first read past the end.
    for (uint32_t i = 0; r.ok && i < count; ++i) {
        uint64_t key = r.Get<uint64_t>();
        Entry e;
        e.format = r.Get<uint32_t>();
        uint32_t length = r.Get<uint32_t>();
        uint64_t sum = r.Get<uint64_t>();
        // The length is checked against the bytes left before anything is copied.
        if (!r.ok || length > kMaxBinary || data.size() - r.at < length) {
            r.ok = false;
            break;
        }
        e.bytes.assign(data.begin() + std::ptrdiff_t(r.at),
                       data.begin() + std::ptrdiff_t(r.at + length));
        r.at += length;
        // A damaged binary is not the driver's to find out.
        if (Fnv1a(e.bytes.data(), e.bytes.size()) != sum) {
            r.ok = false;
            break;
        }
        entries[key] = std::move(e);
    }
    if (!r.ok) {
        Log::Write("renderer: the kept shader programs in " + path_ +
                   " are damaged; they are compiled again");
        return;
    }
    entries_ = std::move(entries);
}

// The caller owns the returned program; the cache keeps no hold on it.
unsigned ProgramCache::Load(const char* vs, const char* fs) {
#if defined(__EMSCRIPTEN__)
    (void)vs;
    (void)fs;
    return 0;
#else
    if (!Enabled()) return 0;
    auto it = entries_.find(KeyOf(vs, fs));
    if (it == entries_.end()) return 0;
    GLuint p = glCreateProgram();
    glProgramBinary(p, it->second.format, it->second.bytes.data(),
                    GLsizei(it->second.bytes.size()));
    GLint ok = 0;
    // A refused binary shows up as a failed link, just like a failed build from source.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        // Drops the entry from memory; the file loses it at the next Write.
        entries_.erase(it);
        return 0;
    }
    ++loaded_;
    return p;
#endif
}

void ProgramCache::Store(const char* vs, const char* fs, unsigned program) {
#if defined(__EMSCRIPTEN__)
    (void)vs;
    (void)fs;
    (void)program;
#else
    if (!Enabled() || !program) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || uint32_t(length) > kMaxBinary) return;
    Entry e;
    e.bytes.resize(size_t(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, e.bytes.data());
    if (written <= 0) return;
    // The driver reports how much it really wrote, and just those bytes belong in the file and its
    // checksum.
    e.bytes.resize(size_t(written));
    e.format = format;
    entries_[KeyOf(vs, fs)] = std::move(e);
    Write();
#endif
}

// The field order must match Read: 20 bytes of header, then 24 bytes before each binary, so a
// single 1000-byte program makes a file of 1044 bytes.
void ProgramCache::Write() const {
    std::string out(kMagic, 4);
    Put(out, kVersion);
    Put(out, driver_);
    Put(out, uint32_t(entries_.size()));
    for (const auto& [key, e] : entries_) {
        Put(out, key);
        Put(out, e.format);
        Put(out, uint32_t(e.bytes.size()));
        Put(out, Fnv1a(e.bytes.data(), e.bytes.size()));
        out.append(reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size());
    }
    // Written beside and renamed over: a run that stops halfway leaves the old file whole.
    std::string temp = path_ + ".new";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), std::streamsize(out.size()));
        if (!f) {
            Log::Write("renderer: cannot keep the shader programs in " + path_);
            std::remove(temp.c_str());
            return;
        }
    }
    // The inner block has ended by now, so the stream is closed before its file is renamed.
    std::error_code ec;
    std::filesystem::rename(temp, path_, ec);
    if (ec) {
        Log::Write("renderer: cannot keep the shader programs in " + path_ + ": " + ec.message());
        std::remove(temp.c_str());
    }
}

}  // namespace iron::backend
