/*
 * Inspects component bundles without loading them. inspectBundles takes the .component entries of
 * a folder, or the folder itself when it is one. inspectBundle parses each Info.plist through
 * CoreFoundation and checks whether an AudioComponents entry carries the requested subtype and
 * manufacturer. For such a bundle, the executable named under Contents/MacOS goes to
 * checkSharedLibrary. There ElfFile reads the ELF header, program headers and section headers with
 * bounds checks, then looks for the factory function among the defined dynamic symbols. Problems
 * come back as sentences, and an empty string means none was found.
 */
#include "tools/velmoranmc/BundleCheck.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "sdk/corefoundation/CoreFoundation.h"
#include "tools/velmoranmc/CFText.h"

namespace velmoranmc {
namespace {

#if defined(__x86_64__)
constexpr uint16_t kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kThisMachine = EM_AARCH64;
#else
// On any other processor the machine check is skipped, and only the 64-bit class is checked.
constexpr uint16_t kThisMachine = EM_NONE;
#endif

// Reads exactly `length` bytes at `offset`, which the caller checked against the file's size.
bool readAt(int fd, uint64_t offset, void* out, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(fd, static_cast<char*>(out) + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // A zero read is an early end of file and fails rather than looping.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// offset + count x size within the file, without overflow.
bool withinFile(uint64_t offset, uint64_t count, uint64_t size, uint64_t fileSize) {
    // The division checks that count × size fits below UINT64_MAX − offset before multiplying. For
    // example, offset 64, count 3 and size 56 reach byte 232, which must not exceed fileSize.
    if (size != 0 && count > (UINT64_MAX - offset) / size) return false;
    return offset + count * size <= fileSize;
}

std::string cutOff(uint64_t fileSize, uint64_t needed) {
    return "it is cut off (the file has " + std::to_string(fileSize) + " bytes, its contents reach " +
           std::to_string(needed) + ")";
}

class ElfFile {
public:
    ElfFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

    std::string check(const std::string& entry) {
        Elf64_Ehdr header{};
        // Only as many bytes as the file holds are read, so the magic, class and machine of a
        // short file can still be judged before the length check.
        if (size_ < EI_NIDENT || !readAt(fd_, 0, &header, std::min<uint64_t>(size_, sizeof header)) ||
            std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
            return "it is not a loadable library (no ELF header)";
        // Class and machine come first, so a foreign library is named as such rather than as
        // damaged.
        if (header.e_ident[EI_CLASS] != ELFCLASS64 ||
            (kThisMachine != EM_NONE && header.e_machine != kThisMachine))
            return "it is built for another processor";
        if (size_ < sizeof header) return cutOff(size_, sizeof header);
        if (header.e_type != ET_DYN) return "it is not a shared library";
        // An entry size unlike the 64-bit structures would make the arrays read below misaligned.
        if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_shentsize != sizeof(Elf64_Shdr))
            return "its ELF headers are damaged";
        if (!withinFile(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), size_))
            return cutOff(size_, header.e_phoff + uint64_t{header.e_phnum} * sizeof(Elf64_Phdr));
        std::vector<Elf64_Phdr> segments(header.e_phnum);
        if (!segments.empty() &&
            !readAt(fd_, header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr)))
            return "it cannot be read";
        for (const Elf64_Phdr& segment : segments)
            if (segment.p_type == PT_LOAD && !withinFile(segment.p_offset, 1, segment.p_filesz, size_))
                return cutOff(size_, segment.p_offset + segment.p_filesz);
        if (!withinFile(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr), size_))
            return cutOff(size_, header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr));
        sections_.resize(header.e_shnum);
        if (!sections_.empty() &&
            !readAt(fd_, header.e_shoff, sections_.data(), sections_.size() * sizeof(Elf64_Shdr)))
            return "it cannot be read";
        for (const Elf64_Shdr& section : sections_)
            if (section.sh_type != SHT_NOBITS && !withinFile(section.sh_offset, 1, section.sh_size, size_))
                return cutOff(size_, section.sh_offset + section.sh_size);
        if (!exportsFunction(entry))
            return "it has no entry point '" + entry + "' (the name its Info.plist gives)";
        return {};
    }

private:
    bool exportsFunction(const std::string& name) {
        for (const Elf64_Shdr& table : sections_) {
            if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections_.size() ||
                table.sh_entsize != sizeof(Elf64_Sym))
                continue;
            const Elf64_Shdr& strings = sections_[table.sh_link];
            // Bounded: a damaged table must not make the check itself allocate without limit.
            if (strings.sh_size > (64u << 20) || table.sh_size > (64u << 20)) continue;
            // One extra zero byte keeps the last name terminated even if the table's own
            // terminator is missing.
            std::vector<char> names(strings.sh_size + 1, 0);
            std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
            if (!readAt(fd_, strings.sh_offset, names.data(), strings.sh_size) ||
                (!symbols.empty() &&
                 !readAt(fd_, table.sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym))))
                continue;
            for (const Elf64_Sym& symbol : symbols)
                if (symbol.st_name < strings.sh_size && symbol.st_shndx != SHN_UNDEF &&
                    ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && name == &names[symbol.st_name])
                    return true;
        }
        return false;
    }

    int fd_;
    uint64_t size_;
    std::vector<Elf64_Shdr> sections_;
};

std::string dictionaryText(CFDictionaryRef dictionary, CFStringRef key) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return {};
    return toStdString(static_cast<CFStringRef>(value));
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    out = text.str();
    // A file of 16 MiB or more counts as unreadable, and the plist is not parsed.
    return out.size() < (16u << 20);
}

BundleFinding inspectBundle(const std::string& bundle, const char* subtype, const char* manufacturer) {
    BundleFinding finding;
    finding.bundlePath = bundle;
    const std::string plistPath = bundle + "/Contents/Info.plist";
    std::string bytes;
    if (!readText(plistPath, bytes)) {
        finding.problem = "'" + plistPath + "' cannot be read";
        return finding;
    }
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                  static_cast<CFIndex>(bytes.size()));
    CFPropertyListRef list =
        data != nullptr ? CFPropertyListCreateWithData(kCFAllocatorDefault, data, 0, nullptr, nullptr)
                        : nullptr;
    if (data != nullptr) CFRelease(data);
    if (list == nullptr || CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        if (list != nullptr) CFRelease(list);
        finding.problem = "'" + plistPath + "' is damaged (not a property list with a dictionary)";
        return finding;
    }
    const auto info = static_cast<CFDictionaryRef>(list);
    const std::string executable = dictionaryText(info, CFSTR("CFBundleExecutable"));
    std::string entry;
    const void* components = CFDictionaryGetValue(info, CFSTR("AudioComponents"));
    // A registration that cannot name any component is a fault of this bundle, said as such: the
    // tool would otherwise report that there is no bundle at all.
    std::string malformed;
    // This message is stored but reported only if no entry matches. A bundle that is not ours
    // stays quiet otherwise.
    if (components == nullptr || CFGetTypeID(components) != CFArrayGetTypeID() ||
        CFArrayGetCount(static_cast<CFArrayRef>(components)) == 0)
        malformed = "'" + plistPath + "' lists no components (AudioComponents is missing or empty)";
    if (components != nullptr && CFGetTypeID(components) == CFArrayGetTypeID()) {
        const auto array = static_cast<CFArrayRef>(components);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            const void* item = CFArrayGetValueAtIndex(array, i);
            if (item == nullptr || CFGetTypeID(item) != CFDictionaryGetTypeID()) {
                // Only the first fault found is kept as the message.
                if (malformed.empty())
                    malformed = "'" + plistPath + "': AudioComponents entry " + std::to_string(i + 1) +
                                " is not a dictionary";
                continue;
            }
            const auto component = static_cast<CFDictionaryRef>(item);
            const std::string itsSubtype = dictionaryText(component, CFSTR("subtype"));
            const std::string itsManufacturer = dictionaryText(component, CFSTR("manufacturer"));
            if (itsSubtype == subtype && itsManufacturer == manufacturer) {
                finding.ours = true;
                // If several entries match, the factory function of the last one wins.
                entry = dictionaryText(component, CFSTR("factoryFunction"));
            }
            const std::pair<const char*, const std::string*> codes[] = {{"subtype", &itsSubtype},
                                                                        {"manufacturer", &itsManufacturer}};
            for (const auto& [key, value] : codes)
                if (value->size() != 4 && malformed.empty())
                    malformed = "'" + plistPath + "': the " + key + " of AudioComponents entry " +
                                std::to_string(i + 1) + " is '" + *value + "', not four characters";
        }
    }
    CFRelease(list);
    // The problem recorded for a bundle that is not ours is the structural fault from above, if
    // any.
    if (!finding.ours) finding.problem = malformed;
    if (!finding.ours) return finding;
    // A slash in the executable name is refused, which keeps the binary path inside
    // Contents/MacOS.
    if (executable.empty() || executable.find('/') != std::string::npos || entry.empty()) {
        finding.problem = "'" + plistPath + "' names no usable CFBundleExecutable or factoryFunction";
        return finding;
    }
    const std::string binary = bundle + "/Contents/MacOS/" + executable;
    const std::string problem = checkSharedLibrary(binary, entry);
    if (!problem.empty()) finding.problem = "'" + binary + "': " + problem;
    return finding;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string checkSharedLibrary(const std::string& path, const std::string& entry) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("it cannot be opened: ") + std::strerror(errno);
    struct stat info {};
    std::string problem;
    // fstat on the open descriptor judges the same file that ElfFile reads. Folders and devices
    // are refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        problem = "it is not a file";
    else
        problem = ElfFile(fd, static_cast<uint64_t>(info.st_size)).check(entry);
    ::close(fd);
    return problem;
}

std::vector<BundleFinding> inspectBundles(const std::string& folder, const char* subtype,
                                          const char* manufacturer) {
    std::vector<BundleFinding> findings;
    std::string trimmed = folder;
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (endsWith(trimmed, ".component")) {
        findings.push_back(inspectBundle(trimmed, subtype, manufacturer));
        return findings;
    }
    DIR* directory = ::opendir(trimmed.c_str());
    // A folder that cannot be opened yields no findings rather than an error.
    if (directory == nullptr) return findings;
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(directory)) {
        const std::string name = item->d_name;
        // Hidden entries are skipped.
        if (endsWith(name, ".component") && name[0] != '.') names.push_back(name);
    }
    ::closedir(directory);
    // Sorting gives the same order on every run, whatever order readdir returns.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        findings.push_back(inspectBundle(trimmed + "/" + name, subtype, manufacturer));
    return findings;
}

} // namespace velmoranmc
