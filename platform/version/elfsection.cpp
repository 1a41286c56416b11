// Finds one named section of an ELF file and reads its bytes, trusting nothing in the file.
#include "platform/version/elfsection.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace version_internal {
namespace {

// The largest section-name table we read; real ones hold a few hundred bytes.
constexpr std::uint64_t MaxNameTableSize = 1 << 20;
// The largest section-header table we read (a million 64-byte entries).
constexpr std::uint64_t MaxSectionTableSize = std::uint64_t{64} << 20;

class File {
public:
    // Opening in read-only mode is all that is needed, since the file is only ever read with
    // pread.
    explicit File(const std::string& path) {
        // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are read.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        // Anything but a regular file with a non-negative size is closed again, so IsOpen()
        // reports false and every Read fails.
        if (m_fd >= 0 && ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0)
            m_size = static_cast<std::uint64_t>(info.st_size);
        else
            Close();
    }
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Reads exactly size bytes at offset; false when any of them lies outside the file.
    bool Read(std::uint64_t offset, std::uint64_t size, void* out) const {
        // Comparing size against m_size - offset avoids computing offset + size, which could
        // overflow. With offset 10 and size UINT64_MAX, the first test passes and the second
        // rejects.
        if (offset > m_size || size > m_size - offset)
            return false;
        auto* bytes = static_cast<unsigned char*>(out);
        while (size > 0) {
            const ssize_t got =
                ::pread(m_fd, bytes, static_cast<std::size_t>(size), static_cast<off_t>(offset));
            // A return of zero means end of file before all bytes arrived, and -1 means an error;
            // either ends the read unfinished.
            if (got <= 0)
                return false; // shrunk meanwhile, or a read error
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            size -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

private:
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// A swap is needed when the file's byte order differs from the host's. One-byte fields never need
// one.
template <typename T> T FromFile(T value, bool swap) {
    static_assert(std::is_unsigned_v<T>);
    if (!swap || sizeof(T) == 1)
        return value;
    if constexpr (sizeof(T) == 2)
        return static_cast<T>(__builtin_bswap16(value));
    else if constexpr (sizeof(T) == 4)
        return static_cast<T>(__builtin_bswap32(value));
    else
        return static_cast<T>(__builtin_bswap64(value));
}

// The fields we need, in one shape for both classes.
struct Header {
    std::uint64_t sectionOffset;
    std::uint64_t entrySize;
    std::uint64_t count;
    std::uint64_t nameIndex;
};

struct Section {
    std::uint64_t name;
    std::uint64_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t link;
};

// Ehdr and Shdr choose the 32- or 64-bit layout. Every field is widened to 64 bits, so Find has
// one code path for both classes.
template <typename Ehdr, typename Shdr> class Reader {
public:
    Reader(const File& file, bool swap) : m_file(file), m_swap(swap) {}

    std::optional<std::vector<unsigned char>> Find(std::string_view wanted, std::size_t maxSize) {
        Header header;
        if (!ReadHeader(&header))
            return std::nullopt;
        // The section headers, checked to lie inside the file before anything is allocated.
        if (header.count == 0 || header.count > MaxSectionTableSize / header.entrySize)
            return std::nullopt;
        std::vector<unsigned char> table;
        const std::uint64_t tableSize = header.count * header.entrySize;
        // The first test keeps offset + size - 1 in Fits from overflowing. The table's end is
        // probed before resize, so a huge count in a small file allocates nothing.
        if (header.sectionOffset > UINT64_MAX - tableSize || !Fits(header.sectionOffset, tableSize))
            return std::nullopt;
        table.resize(static_cast<std::size_t>(tableSize));
        if (!m_file.Read(header.sectionOffset, tableSize, table.data()))
            return std::nullopt;
        // Callers pass index < count, and entrySize is at least sizeof(Shdr), so ToSection's
        // memcpy stays inside table.
        const auto sectionAt = [&](std::uint64_t index) {
            return ToSection(table.data() + index * header.entrySize);
        };

        if (header.nameIndex >= header.count)
            return std::nullopt;
        const Section nameSection = sectionAt(header.nameIndex);
        // An SHT_NOBITS section has no bytes in the file, so its offset cannot be read.
        if (nameSection.type == SHT_NOBITS || nameSection.size == 0 || nameSection.size > MaxNameTableSize)
            return std::nullopt;
        std::vector<char> names(static_cast<std::size_t>(nameSection.size));
        if (!m_file.Read(nameSection.offset, nameSection.size, names.data()))
            return std::nullopt;

        // Section 0 is skipped: it is the null entry, which in extended numbering holds the real
        // count and name index.
        for (std::uint64_t i = 1; i < header.count; ++i) {
            const Section section = sectionAt(i);
            // The name must start inside the table and end in a NUL within it; otherwise the
            // section is skipped rather than failing the search.
            if (section.name >= names.size())
                continue;
            const char* start = names.data() + section.name;
            const std::size_t room = names.size() - static_cast<std::size_t>(section.name);
            const void* end = std::memchr(start, '\0', room);
            if (!end || std::string_view(
                            start, static_cast<std::size_t>(static_cast<const char*>(end) - start)) != wanted)
                continue;
            // The first section with the wanted name decides the result; an unusable one ends the
            // search with nothing.
            if (section.type == SHT_NOBITS || section.size > maxSize)
                return std::nullopt;
            std::vector<unsigned char> contents(static_cast<std::size_t>(section.size));
            if (!m_file.Read(section.offset, section.size, contents.data()))
                return std::nullopt;
            return contents;
        }
        return std::nullopt;
    }

private:
    // With size 0, nothing is read and the range counts as fitting.
    bool Fits(std::uint64_t offset, std::uint64_t size) const {
        unsigned char probe;
        // Reading the last byte proves the whole range lies inside the file.
        return size == 0 || m_file.Read(offset + size - 1, 1, &probe);
    }

    bool ReadHeader(Header* header) {
        Ehdr ehdr;
        if (!m_file.Read(0, sizeof ehdr, &ehdr))
            return false;
        header->sectionOffset = FromFile(ehdr.e_shoff, m_swap);
        header->entrySize = FromFile(ehdr.e_shentsize, m_swap);
        header->count = FromFile(ehdr.e_shnum, m_swap);
        header->nameIndex = FromFile(ehdr.e_shstrndx, m_swap);
        // A section offset of 0 means the file has no section-header table.
        if (header->sectionOffset == 0 || header->entrySize < sizeof(Shdr))
            return false;
        // In extended numbering, e_shnum is 0 and e_shstrndx is SHN_XINDEX; section 0 then carries
        // the real values in sh_size and sh_link.
        if (header->count == 0 || header->nameIndex == SHN_XINDEX) {
            // Extended numbering: the real count and name-table index sit in section 0.
            Shdr first;
            if (!m_file.Read(header->sectionOffset, sizeof first, &first))
                return false;
            const Section zero = ToSection(reinterpret_cast<const unsigned char*>(&first));
            if (header->count == 0)
                header->count = zero.size;
            if (header->nameIndex == SHN_XINDEX)
                header->nameIndex = zero.link;
        }
        return true;
    }

    // memcpy copies the record into an aligned Shdr, because records sit at arbitrary offsets in
    // the table buffer.
    Section ToSection(const unsigned char* record) const {
        Shdr shdr;
        std::memcpy(&shdr, record, sizeof shdr);
        return {FromFile(shdr.sh_name, m_swap), FromFile(shdr.sh_type, m_swap),
                FromFile(shdr.sh_offset, m_swap), FromFile(shdr.sh_size, m_swap),
                FromFile(shdr.sh_link, m_swap)};
    }

    const File& m_file;
    bool m_swap;
};

} // namespace

std::optional<std::vector<unsigned char>> ReadElfSection(const std::string& path, std::string_view name,
                                                         std::size_t maxSize) {
    File file(path);
    if (!file.IsOpen())
        return std::nullopt;
    unsigned char ident[EI_NIDENT];
    if (!file.Read(0, sizeof ident, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    const unsigned char encoding = ident[EI_DATA];
    if (encoding != ELFDATA2LSB && encoding != ELFDATA2MSB)
        return std::nullopt;
    const bool fileIsBig = encoding == ELFDATA2MSB;
    // For example, a big-endian file on a little-endian host has fileIsBig true and native not
    // big, so swap is true.
    const bool swap = fileIsBig != (std::endian::native == std::endian::big);
    // The class byte picks the record layouts; any class other than 32- or 64-bit gives nothing.
    switch (ident[EI_CLASS]) {
    case ELFCLASS64:
        return Reader<Elf64_Ehdr, Elf64_Shdr>(file, swap).Find(name, maxSize);
    case ELFCLASS32:
        return Reader<Elf32_Ehdr, Elf32_Shdr>(file, swap).Find(name, maxSize);
    default:
        return std::nullopt;
    }
}

} // namespace version_internal
