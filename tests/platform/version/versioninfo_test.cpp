// Tests of the version reader: our own binaries, files without a version, and ELF files
// of both classes and byte orders, intact, truncated or malformed.
#include <algorithm>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <vector>

#include "platform/version/versioninfo.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives each test its own new folder; Write stores bytes under a name there and returns the path
// for ReadVersionString.
class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-version-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        // trunc matters because tests rewrite the same name, such as "truncated" in a loop or
        // "built.so", and a longer earlier file would otherwise leave its tail behind.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::filesystem::path m_folder;
};

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator copies raw bytes without skipping whitespace; a file that cannot be
    // opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A real shared library whose version section has been renamed, so that it has none.
Bytes WithoutVersionSection(Bytes file) {
    // The name is searched for with its NUL terminator, 17 bytes, so only the whole name matches
    // and not a longer one beginning with it.
    const std::string_view name(".varnelo_version\0", 17);
    int renamed = 0;
    for (auto at = std::search(file.begin(), file.end(), name.begin(), name.end()); at != file.end();
         at = std::search(at, file.end(), name.begin(), name.end())) {
        // Index 15 is the name's last letter; replacing it keeps every length and offset in the
        // file unchanged while the section loses the wanted name.
        at[15] = 'X';
        ++renamed;
    }
    EXPECT_GE(renamed, 1); // the section name table, and this reader's own constant
    return file;
}

Bytes Block(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Layout: the 12-byte magic with its NUL, then NUL-terminated key=value entries, then an empty
// string ending the list; the length is given because a string_view built from the literal alone
// would stop at the first NUL. Here 12 + 21 + 24 + 1 = 58 bytes.
const Bytes ValidBlock = Block(std::string_view("VRNVERSION1\0"
                                                "FileVersion=2.4.1.50\0"
                                                "ProductName=Sonvale \xE2\x99\xAA\0"
                                                "\0",
                                                12 + 21 + 24 + 1));

// --- Our own binaries ---------------------------------------------------------------------

struct EntryCase {
    const char* entry;
    // nullopt means the entry must be reported as absent, not as an empty string.
    std::optional<WideString> expected;
};

class VersionOfOurLibrary : public ::testing::TestWithParam<EntryCase> {};

TEST_P(VersionOfOurLibrary, AnswersEachEntryForm) {
    EXPECT_EQ(ReadVersionString(VERSION_LIBRARY, GetParam().entry), GetParam().expected);
}

// From these rows: a bare key and the full path answer alike, the path matches regardless of
// letter case, and a path with another code in place of 040904E4, one that stops at a folder, one
// into VarFileInfo, the root alone or an empty entry gives nothing.
INSTANTIATE_TEST_SUITE_P(Entries, VersionOfOurLibrary,
                         ::testing::Values(EntryCase{"FileVersion", u"2.4.1.50"},
                                           EntryCase{"\\StringFileInfo\\040904E4\\FileVersion", u"2.4.1.50"},
                                           EntryCase{"\\stringfileinfo\\040904e4\\ProductName", u"Sonvale"},
                                           EntryCase{"ProductVersion", u"2.4.1.50"},
                                           EntryCase{"OriginalFilename", u"libvarnelo_version.so"},
                                           EntryCase{"InternalName", u"varnelo_version"},
                                           EntryCase{"Comments", std::nullopt},
                                           EntryCase{"\\StringFileInfo\\04070000\\FileVersion", std::nullopt},
                                           EntryCase{"\\StringFileInfo\\040904E4", std::nullopt},
                                           EntryCase{"\\VarFileInfo\\Translation", std::nullopt},
                                           EntryCase{"\\", std::nullopt}, EntryCase{"", std::nullopt}));

TEST(VersionOfOurBinaries, RegistryLibraryCarriesItsOwnBlock) {
    // This library's block gives the same FileVersion but its own InternalName, so each binary
    // carries a block of its own.
    EXPECT_EQ(ReadVersionString(REGISTRY_LIBRARY, "\\StringFileInfo\\040904E4\\FileVersion"), u"2.4.1.50");
    EXPECT_EQ(ReadVersionString(REGISTRY_LIBRARY, "InternalName"), u"varnelo_registry");
}

// --- Files without a version ----------------------------------------------------------------

using FilesWithoutVersion = TemporaryFolder;

TEST_F(FilesWithoutVersion, GiveNothing) {
    // None of these has a version section: plain text that merely looks like an entry, an empty
    // file, a file holding only the ELF magic, a missing path, a folder, and our library with its
    // section renamed. The magic literal is split so the hex escape ends after 7F instead of
    // swallowing the E and F that follow.
    const std::vector<std::string> paths = {
        Write("notes.txt", Block("FileVersion=1.0.0.0\n")),
        Write("empty", {}),
        Write("magic-only", Block("\x7F"
                                  "ELF")),
        PathOf("missing"),
        (std::filesystem::temp_directory_path()).string(), // a folder
        Write("unversioned.so", WithoutVersionSection(ReadAll(VERSION_LIBRARY))),
    };
    for (const std::string& path : paths)
        EXPECT_EQ(ReadVersionString(path, "FileVersion"), std::nullopt) << path;
}

// No writer ever opens this FIFO, so a reader that opened it for reading before checking the file
// type would block and hang the test.
TEST_F(FilesWithoutVersion, FifoIsNeitherReadNorWaitedFor) {
    const std::string path = PathOf("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadVersionString(path, "FileVersion"), std::nullopt);
}

TEST_F(FilesWithoutVersion, EveryTruncatedCopyOfOurLibraryGivesNothing) {
    const Bytes library = ReadAll(VERSION_LIBRARY);
    // The fixed lengths below, up to 4096, and the 200 cuts from the end must all fall inside the
    // file.
    ASSERT_GT(library.size(), 4096u);
    // The section headers sit at the end of the file, so any cut loses some of them.
    std::vector<std::size_t> lengths = {0, 1, 4, 16, 51, 52, 63, 64, 65, 4096, library.size() / 2};
    // The short lengths straddle the ELF header sizes, 52 bytes for 32-bit and 64 for 64-bit
    // files; this loop adds every cut of 1 to 200 bytes from the end.
    for (std::size_t cut = 1; cut <= 200; ++cut)
        lengths.push_back(library.size() - cut);
    for (std::size_t length : lengths) {
        // Every length reuses one file name, which Write truncates each time.
        const std::string path = Write("truncated", Bytes(library.begin(), library.begin() + length));
        EXPECT_EQ(ReadVersionString(path, "FileVersion"), std::nullopt) << "length " << length;
    }
}

// --- Hand-built ELF files of every class and byte order ------------------------------------

template <typename Ehdr_, typename Shdr_, unsigned char Class, bool Big> struct ElfKind {
    using Ehdr = Ehdr_;
    using Shdr = Shdr_;
    // ElfKind bundles the header types of one ELF class with its class byte and byte order, so
    // each typed test runs once per combination.
    static constexpr unsigned char ElfClass = Class;
    static constexpr bool BigEndian = Big;
};

// Reverses the bytes of value when big is set and leaves one-byte values alone; when big is false
// the value comes back unchanged.
template <typename T> T ToFile(T value, bool big) {
    if (!big || sizeof(T) == 1)
        return value;
    T swapped;
    auto* from = reinterpret_cast<const unsigned char*>(&value);
    auto* to = reinterpret_cast<unsigned char*>(&swapped);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        to[i] = from[sizeof(T) - 1 - i];
    return swapped;
}

// A minimal ELF file: header, section-name table, version section and three section
// headers (null, .shstrtab, .varnelo_version). tweak may change any field first.
template <typename Kind>
Bytes BuildElf(
    const Bytes& block,
    const std::function<void(typename Kind::Ehdr&, std::vector<typename Kind::Shdr>&)>& tweak = {}) {
    using Ehdr = typename Kind::Ehdr;
    using Shdr = typename Kind::Shdr;
    // Offset 0 holds the empty name, 1 ".shstrtab" and 11 ".varnelo_version"; the 28 bytes include
    // the final NUL, and the sh_name values below use these offsets.
    const std::string_view names("\0.shstrtab\0.varnelo_version\0", 28);
    const std::size_t namesAt = sizeof(Ehdr);
    const std::size_t blockAt = namesAt + names.size();
    // Rounds up to a multiple of 8 for the section headers: in a 64-bit file the names start at
    // 64, the block at 92, and the 58-byte ValidBlock ends at 150, so the table starts at 152.
    const std::size_t tableAt = (blockAt + block.size() + 7) & ~std::size_t{7};

    // Value-initialising zeroes every field, which leaves section 0 as the null section and every
    // field not set below at zero.
    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = Kind::ElfClass;
    header.e_ident[EI_DATA] = Kind::BigEndian ? ELFDATA2MSB : ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Ehdr);
    header.e_shoff = tableAt;
    header.e_shentsize = sizeof(Shdr);
    header.e_shnum = 3;
    // Section 1 is the name table, found through this index.
    header.e_shstrndx = 1;
    std::vector<Shdr> sections(3);
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesAt;
    sections[1].sh_size = names.size();
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_flags = SHF_ALLOC;
    sections[2].sh_offset = blockAt;
    sections[2].sh_size = block.size();
    // tweak sees host-order values, so it writes plain numbers and the swapping below handles byte
    // order.
    if (tweak)
        tweak(header, sections);

    const bool big = Kind::BigEndian;
    // These are the 16-bit header fields, gathered so one loop swaps them; the wider fields differ
    // in type between the classes and are swapped one by one, and e_ident, a byte array, is left
    // as written.
    for (auto* field : {&header.e_type, &header.e_machine, &header.e_ehsize, &header.e_phentsize,
                        &header.e_phnum, &header.e_shentsize, &header.e_shnum, &header.e_shstrndx})
        *field = ToFile(*field, big);
    header.e_version = ToFile(header.e_version, big);
    header.e_flags = ToFile(header.e_flags, big);
    header.e_entry = ToFile(header.e_entry, big);
    header.e_phoff = ToFile(header.e_phoff, big);
    header.e_shoff = ToFile(header.e_shoff, big);
    for (Shdr& s : sections) {
        s.sh_name = ToFile(s.sh_name, big);
        s.sh_type = ToFile(s.sh_type, big);
        s.sh_link = ToFile(s.sh_link, big);
        s.sh_info = ToFile(s.sh_info, big);
        s.sh_flags = ToFile(s.sh_flags, big);
        s.sh_addr = ToFile(s.sh_addr, big);
        s.sh_offset = ToFile(s.sh_offset, big);
        s.sh_size = ToFile(s.sh_size, big);
        s.sh_addralign = ToFile(s.sh_addralign, big);
        s.sh_entsize = ToFile(s.sh_entsize, big);
    }

    // The file is sized so the section headers end exactly at its end; gaps between the parts stay
    // zero.
    Bytes file(tableAt + sections.size() * sizeof(Shdr), 0);
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + namesAt, names.data(), names.size());
    // An empty block is skipped, so memcpy is never handed the data pointer of an empty vector.
    if (!block.empty())
        std::memcpy(file.data() + blockAt, block.data(), block.size());
    std::memcpy(file.data() + tableAt, sections.data(), sections.size() * sizeof(Shdr));
    return file;
}

// Read writes each file under the same name in the fixture's folder before reading it, asking for
// FileVersion unless told otherwise.
template <typename Kind> class HandBuiltElf : public TemporaryFolder {
protected:
    using Ehdr = typename Kind::Ehdr;
    using Shdr = typename Kind::Shdr;
    using Tweak = std::function<void(Ehdr&, std::vector<Shdr>&)>;

    std::optional<WideString> Read(const Bytes& file, const std::string& entry = "FileVersion") {
        return ReadVersionString(Write("built.so", file), entry);
    }
};

using ElfKinds = ::testing::Types<
    ElfKind<Elf64_Ehdr, Elf64_Shdr, ELFCLASS64, false>, ElfKind<Elf64_Ehdr, Elf64_Shdr, ELFCLASS64, true>,
    ElfKind<Elf32_Ehdr, Elf32_Shdr, ELFCLASS32, false>, ElfKind<Elf32_Ehdr, Elf32_Shdr, ELFCLASS32, true>>;
TYPED_TEST_SUITE(HandBuiltElf, ElfKinds);

TYPED_TEST(HandBuiltElf, FindsTheVersionBlock) {
    // The reader must find the block by section name; CompanyName is not in ValidBlock, so it
    // gives nothing.
    const Bytes file = BuildElf<TypeParam>(ValidBlock);
    EXPECT_EQ(this->Read(file), u"2.4.1.50");
    EXPECT_EQ(this->Read(file, "\\StringFileInfo\\040904E4\\ProductName"), u"Sonvale \u266a");
    EXPECT_EQ(this->Read(file, "CompanyName"), std::nullopt);
}

TYPED_TEST(HandBuiltElf, FollowsExtendedSectionNumbering) {
    // Under extended numbering, e_shnum 0 moves the section count into section 0's sh_size and
    // SHN_XINDEX moves the name-table index into its sh_link; here they hold the plain values 3
    // and 1, so the answer must not change.
    const Bytes file = BuildElf<TypeParam>(ValidBlock, [](auto& header, auto& sections) {
        header.e_shnum = 0;
        header.e_shstrndx = SHN_XINDEX;
        sections[0].sh_size = 3;
        sections[0].sh_link = 1;
    });
    EXPECT_EQ(this->Read(file), u"2.4.1.50");
}

TYPED_TEST(HandBuiltElf, MalformedBlocksGiveNothingOrOnlyTheirSoundPart) {
    // In order: a wrong magic, a last entry without its NUL, an empty string right after the magic
    // that ends the list before FileVersion, an entry without '=' that is skipped, an empty value
    // that still counts as an answer, bytes that are not UTF-8 each becoming U+FFFD, the magic
    // without its NUL, and an empty section.
    const struct {
        std::string_view block;
        std::optional<WideString> expected;
    } cases[] = {
        {std::string_view("VRNVERSION2\0FileVersion=1\0\0", 27), std::nullopt},
        {std::string_view("VRNVERSION1\0FileVersion=1", 25), std::nullopt},
        {std::string_view("VRNVERSION1\0\0FileVersion=9\0", 27), std::nullopt},
        {std::string_view("VRNVERSION1\0NoEquals\0FileVersion=3\0\0", 36), u"3"},
        {std::string_view("VRNVERSION1\0FileVersion=\0\0", 26), u""},
        {std::string_view("VRNVERSION1\0FileVersion=\xFF\xFE\0\0", 28), u"\uFFFD\uFFFD"},
        {std::string_view("VRNVERSION1", 11), std::nullopt},
        {std::string_view(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(this->Read(BuildElf<TypeParam>(Block(c.block))), c.expected)
            << testing::PrintToString(Block(c.block));
}

TYPED_TEST(HandBuiltElf, HostileHeadersGiveNothing) {
    using Ehdr = typename TestFixture::Ehdr;
    using Shdr = typename TestFixture::Shdr;
    using Offset = decltype(Ehdr{}.e_shoff);
    using Size = decltype(Shdr{}.sh_size);
    // Offset and Size take the field widths of the ELF class, so these maxima are 2^32 - 1 in
    // 32-bit files and 2^64 - 1 in 64-bit ones.
    const Offset maxOffset = static_cast<Offset>(~Offset{0});
    const Size maxSize = static_cast<Size>(~Size{0});
    // Each tweak breaks one thing on its own: offsets at or near the maximum make sums overflow, 1
    // << 20 points past the file's end, entry sizes are zero, too small or huge, name-table
    // indices fall outside the three sections, a NOBITS section has no bytes in the file, and
    // sh_name 27 lands on the table's final NUL, giving an empty name.
    const std::vector<typename TestFixture::Tweak> tweaks = {
        [&](Ehdr& h, auto&) { h.e_shoff = maxOffset; },
        [&](Ehdr& h, auto&) { h.e_shoff = maxOffset - 16; },
        [](Ehdr& h, auto&) { h.e_shoff = 1 << 20; },
        [](Ehdr& h, auto&) { h.e_shoff = 0; },
        [](Ehdr& h, auto&) { h.e_shnum = 0xFFFF; },
        [](Ehdr& h, auto&) { h.e_shentsize = 0; },
        [](Ehdr& h, auto&) { h.e_shentsize = sizeof(Shdr) - 1; },
        [](Ehdr& h, auto&) { h.e_shentsize = 0xFFFF; },
        [](Ehdr& h, auto&) { h.e_shstrndx = 3; },
        [](Ehdr& h, auto&) { h.e_shstrndx = 0xFFFE; },
        [](Ehdr& h, auto& s) {
            h.e_shstrndx = SHN_XINDEX;
            // Section 0 now names a name-table index far past the three sections.
            s[0].sh_link = 0xFFFFFFFF;
        },
        [&](Ehdr& h, auto& s) {
            h.e_shnum = 0;
            // Section 0 now holds a count far beyond what the file can hold.
            s[0].sh_size = maxSize;
        },
        [](Ehdr& h, auto& s) {
            h.e_shnum = 0;
            // With both counts zero the file has no sections at all.
            s[0].sh_size = 0;
        },
        [](Ehdr&, std::vector<Shdr>& s) { s[1].sh_type = SHT_NOBITS; },
        [&](Ehdr&, std::vector<Shdr>& s) { s[1].sh_size = maxSize; },
        [&](Ehdr&, std::vector<Shdr>& s) { s[1].sh_offset = maxSize; },
        [](Ehdr&, std::vector<Shdr>& s) { s[1].sh_size = 0; },
        [](Ehdr&, std::vector<Shdr>& s) { s[1].sh_size = 11; }, // the wanted name runs off the table's end
        [](Ehdr&, std::vector<Shdr>& s) { s[2].sh_name = 0xFFFFFFFF; },
        [](Ehdr&, std::vector<Shdr>& s) { s[2].sh_name = 27; },
        [](Ehdr&, std::vector<Shdr>& s) { s[2].sh_type = SHT_NOBITS; },
        [&](Ehdr&, std::vector<Shdr>& s) { s[2].sh_size = maxSize; },
        [&](Ehdr&, std::vector<Shdr>& s) { s[2].sh_offset = maxSize; },
        [&](Ehdr&, std::vector<Shdr>& s) {
            // Offset plus size wraps: maxSize - 4 + 8 comes out as 3 in the field's width, an end
            // that lies inside the file.
            s[2].sh_offset = maxSize - 4;
            s[2].sh_size = 8;
        },
        [](Ehdr&, std::vector<Shdr>& s) { s[2].sh_size = 1 << 20; },
        [](Ehdr& h, auto&) { h.e_ident[EI_CLASS] = ELFCLASSNONE; },
        [](Ehdr& h, auto&) { h.e_ident[EI_DATA] = 7; },
    };
    // The index is printed so a failure names the tweak.
    for (std::size_t i = 0; i < tweaks.size(); ++i)
        EXPECT_EQ(this->Read(BuildElf<TypeParam>(ValidBlock, tweaks[i])), std::nullopt) << "tweak " << i;
}

TYPED_TEST(HandBuiltElf, RandomDamageNeverCrashesOrOverReads) {
    const Bytes intact = BuildElf<TypeParam>(ValidBlock);
    // A fixed seed makes each round's damage repeatable, so a failure can be reproduced.
    std::mt19937 random(20240601);
    // Positions cover every byte of the intact file, header and section headers included.
    std::uniform_int_distribution<std::size_t> position(0, intact.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> flips(1, 6);
    int answered = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes file = intact;
        for (int n = flips(random); n > 0; --n)
            file[position(random)] = static_cast<unsigned char>(value(random));
        // Every fifth round also cuts the file at a random length below its full size.
        if (round % 5 == 0)
            file.resize(position(random));
        answered += this->Read(file).has_value(); // any answer is fine; the sanitizers judge
    }
    EXPECT_GT(answered, 0) << "some damage leaves the block readable";
}

} // namespace
