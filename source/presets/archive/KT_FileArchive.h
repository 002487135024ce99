#pragma once
// Sound-set archives: a plain folder or a zip file (".zip", ".yzo-soundset",
// ".yzo-locale") read through one interface, zip files written through
// another. Loading a reader lists its entries and reads the manifest
// "config.json" into the reader's user data. Failures are reported by results
// plus one log line; nothing here throws unless its comment says so.
#include "KT_UserDataMixIn.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace KT_FileView {
class Buffer;
}

/** The pieces of text between the matches of separator; no empty last piece, an empty text gives none. [any] */
std::vector<std::string> splitByRegex(const std::string& text, const std::regex& separator);

namespace KT_FileArchive {

/** Archive kinds, decided by the path alone. */
enum Type : int { None = 0, Directory = 1, Zip = 2, SoundSet = 3, Locale = 4 };

/** The running product's identity as the archive jobs carry it. */
struct ProductInfo {
    std::string manufacturer;
    std::string mainProduct;
    std::string subProduct;
    bool isSynth = false;

    /** Copies the names and instrument flag of a process description (32-byte name cells). [any] */
    template <class Description>
    void assign(const Description& description)
    {
        manufacturer = cell(description.manufacturer);
        mainProduct = cell(description.main);
        subProduct = cell(description.sub);
        isSynth = description.isSynth;
    }

private:
    static std::string cell(const char* text);
};

/** One listed entry. */
struct Entry {
    /** What the entry is: a zip entry marked as a symbolic link is listed as Link and never written. */
    enum class Kind { File, Folder, Link };

    std::string name; // relative to the reader's root, '/' separated, no trailing '/'
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
    bool hasCrc = false;
    Kind kind = Kind::File;

    bool isFolder() const { return kind == Kind::Folder; }
};

/** The largest entry a zip reader reads at all: 1 GiB. */
constexpr uint64_t kMaxEntrySize = uint64_t(1) << 30;
/** The largest entry a reader hands out in memory (getFile): 64 MiB, room for any manifest, record or preset.
    Larger entries are only streamed to a file (extract). */
constexpr uint64_t kMaxInMemoryEntrySize = uint64_t(64) << 20;
/** How much of an entry is read and written at a time when it is streamed: 1 MiB. */
constexpr uint64_t kStreamPieceSize = uint64_t(1) << 20;

/** Told after each piece an extract has written (bytes so far, the entry's size); returning false stops the
    extract, which then fails and removes what it wrote. */
using PieceListener = std::function<bool(uint64_t done, uint64_t total)>;

/** One entry opened for reading in pieces. */
class EntryStream {
public:
    virtual ~EntryStream() = default;
    /** Up to size bytes into data: the count read, 0 at the end, -1 (logged) when reading fails or the entry does
        not hold what the archive records for it. [the reader's thread] */
    virtual int64_t read(char* data, uint64_t size) = 0;
};

class Reader : public KT_UserDataMixIn {
public:
    enum RootPathType : int { Self = 0, Parent = 1 };
    using Filter = std::function<bool(const boost::filesystem::path&)>;

    ~Reader() override = default;

    /** Lists the archive (the filter returns true for entries to leave out) and reads its manifest. [worker or main] */
    virtual bool load(const boost::filesystem::path& path, RootPathType rootType = Self, Filter filter = {}) = 0;
    /** Ends reading; the listing stays. [worker or main] */
    virtual bool close() = 0;
    boost::filesystem::path getPath() const { return path; }
    const std::vector<Entry>& getEntries() const { return entries; }
    /** The first entry of that name, or null. [any] */
    const Entry* findEntry(const boost::filesystem::path& name) const;
    /** The bytes of one entry; nothing (logged) when it cannot be read or is larger than kMaxInMemoryEntrySize.
        [worker or main] */
    virtual std::optional<KT_FileView::Buffer> getFile(const boost::filesystem::path& name) = 0;
    /** One entry for reading in pieces; null (logged, except for a name not listed) when it cannot be opened.
        [worker or main] The reader must stay loaded while the stream lives. */
    virtual std::unique_ptr<EntryStream> openEntry(const boost::filesystem::path& name) = 0;
    /** Writes one entry to a new file in pieces of kStreamPieceSize, telling the listener after each; never replaces
        or follows a link at destination. [worker or main] False with lastError set on failure (also when the listener
        stops it); a partly written file is removed. */
    virtual bool extract(const boost::filesystem::path& name, const boost::filesystem::path& destination,
                         const PieceListener& onPiece = {});
    /** The manifest's "title", else the file name of the path. [any] Throws boost::bad_any_cast when "title" is not a text. */
    std::string getTitle() const;
    /** Reads "config.json" into the user data. [worker or main] False when it is missing, damaged or of another type. */
    bool loadConfig();

    boost::filesystem::path path;
    std::vector<Entry> entries;
    std::string lastError;
};

class Writer : public KT_UserDataMixIn {
public:
    ~Writer() override = default;
    /** Starts a new archive file; never replaces an existing one. [any] */
    virtual bool create(const boost::filesystem::path& path) = 0;
    /** Writes the archive and ends it. [any] */
    virtual bool close() = 0;
    /** Writes the archive and reopens it so more can be added. [any] */
    virtual bool flush() = 0;
    /** Adds a file entry over the caller's bytes, which must live until the next flush or close. [any] */
    virtual bool addBuffer(const boost::filesystem::path& name, const char* data, uint64_t size, bool overwrite) = 0;
    virtual bool addData(const boost::filesystem::path& name, const std::vector<char>& bytes, bool overwrite) = 0;
    virtual bool addFileView(const boost::filesystem::path& name, const KT_FileView::Buffer& view, bool overwrite) = 0;
    virtual bool addFromReader(const boost::filesystem::path& name, const boost::filesystem::path& source, bool overwrite) = 0;
    /** Adds a file entry of size bytes read in pieces from a stream that open makes when the archive is written
        (the next flush or close); whatever open reads from must live until then. [any] */
    virtual bool addStream(const boost::filesystem::path& name, std::function<std::unique_ptr<EntryStream>()> open,
                           uint64_t size, bool overwrite) = 0;
    virtual bool addDirectory(const boost::filesystem::path& name) = 0;
    virtual std::string getExtension() const = 0;

    boost::filesystem::path path;
};

namespace DIR {
class Reader : public KT_FileArchive::Reader {
public:
    /** Walks the folder (links are listed neither as files nor followed; each is logged). Always true. */
    bool load(const boost::filesystem::path& path, RootPathType rootType = Self, Filter filter = {}) override;
    bool close() override { return true; }
    std::optional<KT_FileView::Buffer> getFile(const boost::filesystem::path& name) override;
    std::unique_ptr<EntryStream> openEntry(const boost::filesystem::path& name) override;
    bool extract(const boost::filesystem::path& name, const boost::filesystem::path& destination,
                 const PieceListener& onPiece = {}) override;

    boost::filesystem::path root;
};
} // namespace DIR

namespace ZIP {
struct Handle; // the open libzip archive

/** Opens a zip file with libzip's open flags (0 read, 3 create exclusively, 5 create and check). [any] Null, logged, on failure. */
Handle* openArchive(const boost::filesystem::path& path, int flags);

class Reader : public KT_FileArchive::Reader {
public:
    Reader();
    ~Reader() override;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool load(const boost::filesystem::path& path, RootPathType rootType = Self, Filter filter = {}) override;
    bool close() override;
    std::optional<KT_FileView::Buffer> getFile(const boost::filesystem::path& name) override;
    std::unique_ptr<EntryStream> openEntry(const boost::filesystem::path& name) override;

private:
    Handle* mArchive = nullptr;
    std::vector<int64_t> mIndices; // the archive index of each listed entry
};

class Writer : public KT_FileArchive::Writer {
public:
    explicit Writer(std::string extension);
    ~Writer() override;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    bool create(const boost::filesystem::path& path) override;
    bool close() override;
    bool flush() override;
    bool addBuffer(const boost::filesystem::path& name, const char* data, uint64_t size, bool overwrite) override;
    bool addData(const boost::filesystem::path& name, const std::vector<char>& bytes, bool overwrite) override;
    bool addFileView(const boost::filesystem::path& name, const KT_FileView::Buffer& view, bool overwrite) override;
    bool addFromReader(const boost::filesystem::path& name, const boost::filesystem::path& source, bool overwrite) override;
    bool addStream(const boost::filesystem::path& name, std::function<std::unique_ptr<EntryStream>()> open, uint64_t size,
                   bool overwrite) override;
    bool addDirectory(const boost::filesystem::path& name) override;
    std::string getExtension() const override { return extension; }

    std::string extension;

private:
    Handle* mArchive = nullptr;
};
} // namespace ZIP

/** The kind a path names: an existing folder is Directory, else by exact extension. [any] */
Type archiveKindForPath(const boost::filesystem::path& path);
/** A new, unloaded reader for the path's kind; null for None. [any] */
std::unique_ptr<Reader> createReader(const boost::filesystem::path& path);
/** A writer for a zip kind; null for None and Directory. [any] */
std::unique_ptr<Writer> createWriter(Type type);
/** Whether folder/"config.json" exists, of any kind. [any] Throws boost's filesystem error for errors other than "not found". */
bool hasConfigFile(const boost::filesystem::path& folder);

/** Where an entry may be written below root: none (logged) for a name that is empty, absolute, drive-like, holds a NUL,
    an empty or ".." component, names a link entry, or would leave root. [any] */
std::optional<boost::filesystem::path> safeDestination(const boost::filesystem::path& root, const Entry& entry);
/** Creates a new file (never replacing or following a link) and writes the bytes. [any]
    False with error set on failure; a partly written file is removed. */
bool writeNewFile(const boost::filesystem::path& destination, const char* data, uint64_t size, std::string& error);
/** How streaming an entry into a new file ended. */
enum class StreamResult { Written, CreateFailed, ReadFailed, WriteFailed, Stopped };
/** Creates a new file as writeNewFile does and writes the stream into it in pieces of kStreamPieceSize, telling the
    listener after each. [any] On failure a partly written file is removed; error holds the system's text when the
    file could not be created or written. */
StreamResult streamToNewFile(const boost::filesystem::path& destination, EntryStream& stream, uint64_t size,
                             const PieceListener& onPiece, std::string& error);
/** Creates the missing folders between root (which must exist) and path's parent, one at a time, never through a
    link or anything else that is not a folder; each folder made is added to made when given. [any]
    Empty on success, else the reason. */
std::string createParentsInside(const boost::filesystem::path& root, const boost::filesystem::path& path,
                                std::set<boost::filesystem::path>* made = nullptr);
/** Whether a component of the '/'-separated name begins with '.'. [any] */
bool hasHiddenComponent(const std::string& name);
/** A title as one file-name component: separators and control characters become '_', leading dots go. [any] None when nothing is left. */
std::optional<std::string> titleAsFileName(const std::string& title);

} // namespace KT_FileArchive
