#pragma once
// Pasteboards (NSPasteboard) in the process: the general pasteboard and the
// dragging pasteboard, each with a change count and a list of items. An item
// (NSPasteboardItem) holds one representation per type: a string, data, or a
// promise that a data provider keeps until someone reads that type. An X11
// bridge (PlatformX11Clipboard.h) mirrors the general pasteboard into the
// desktop's CLIPBOARD selection when a display exists. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/** Type identifiers the editor reads and writes: the desktop's MIME types, and names of our own for the file
    promises (no desktop type stands for them). */
inline constexpr const char* kPasteboardTypeString = "text/plain;charset=utf-8";
inline constexpr const char* kPasteboardTypeFileURL = "text/uri-list";
inline constexpr const char* kPasteboardTypeFolder = "inode/directory";
inline constexpr const char* kPasteboardTypeMIDIAudio = "audio/midi";
inline constexpr const char* kPasteboardTypeWaveformAudio = "audio/x-wav";
inline constexpr const char* kPasteboardTypeSVG = "image/svg+xml";
inline constexpr const char* kPasteboardTypeZipArchive = "application/zip";
inline constexpr const char* kPasteboardTypePromisedFileURL = "com.y-zo.promised-file-url";
inline constexpr const char* kPasteboardTypePromisedFileContentType = "com.y-zo.promised-file-content-type";
inline constexpr const char* kPasteboardTypePasteLocation = "com.apple.pastelocation";

/** Drag operations (NSDragOperation), with the platform's values. */
enum DragOperation : uint32_t {
    kDragOperationNone = 0,
    kDragOperationCopy = 1,
    kDragOperationLink = 2,
    kDragOperationGeneric = 4,
    kDragOperationPrivate = 8,
    kDragOperationMove = 16,
    kDragOperationDelete = 32,
    kDragOperationEvery = 0xFFFFFFFFu,
};

class Pasteboard;
class PasteboardItem;

/** Supplies a promised type's data when it is first read (NSPasteboardItemDataProvider). */
class PasteboardItemDataProvider {
public:
    virtual ~PasteboardItemDataProvider() = default;
    /** Called when the type is read and no representation holds it yet; the provider sets it on the item (or
        leaves it unset: the read then gives nothing). */
    virtual void provideDataForType(Pasteboard* pasteboard, PasteboardItem& item, const std::string& type) = 0;
    /** The pasteboard no longer needs this provider (its content was replaced). */
    virtual void pasteboardFinishedWithDataProvider(Pasteboard* /*pasteboard*/) {}
};

class PasteboardItem {
public:
    /** Sets the type's string (replacing whatever the type held). */
    void setString(const std::string& type, const std::string& value);
    /** Sets the type's data. */
    void setData(const std::string& type, std::vector<uint8_t> data);
    /** Promises the types through a provider (types that already hold a value keep it). False when the
        provider is null. */
    bool setDataProvider(std::shared_ptr<PasteboardItemDataProvider> provider, const std::vector<std::string>& types);
    /** The types in the order they were added, promised ones included. */
    std::vector<std::string> types() const;
    bool hasType(const std::string& type) const;
    /** The type's value as a string; a promised type asks its provider first. */
    std::optional<std::string> stringForType(const std::string& type);
    /** The type's value as bytes. */
    std::optional<std::vector<uint8_t>> dataForType(const std::string& type);

private:
    friend class Pasteboard;
    struct Representation {
        std::string type;
        std::optional<std::vector<uint8_t>> value;
        std::shared_ptr<PasteboardItemDataProvider> provider;
    };
    Representation* find(const std::string& type);
    Representation& slot(const std::string& type);

    std::vector<Representation> mRepresentations;
    Pasteboard* mPasteboard = nullptr;
    bool mProviding = false;
};

class Pasteboard {
public:
    /** The general pasteboard (copy and paste). [main] */
    static Pasteboard& general();
    /** The pasteboard of drags (NSDragPboard). [main] */
    static Pasteboard& drag();

    explicit Pasteboard(std::string name);
    ~Pasteboard();
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    const std::string& name() const { return mName; }
    /** Counts every change of ownership (clearContents). */
    long changeCount() const { return mChangeCount; }
    /** Empties the pasteboard, tells the providers of the old items they are done, counts the change and
        answers the new count. */
    long clearContents();
    /** Appends items (an item belongs to one pasteboard at a time: one already on a pasteboard is refused). */
    bool writeObjects(const std::vector<std::shared_ptr<PasteboardItem>>& items);
    const std::vector<std::shared_ptr<PasteboardItem>>& pasteboardItems() const { return mItems; }
    /** The types of the first item. */
    std::vector<std::string> types() const;
    /** The first item's string of the type. */
    std::optional<std::string> stringForType(const std::string& type);
    /** Sets the type's string on the first item, making one when the pasteboard is empty. */
    bool setString(const std::string& value, const std::string& type);

    /** Called after every change (clearContents, writeObjects, setString): the desktop bridge takes the
        selection. Unset by default. */
    std::function<void(Pasteboard&)> onChange;
    /** Brings the content up to date with the desktop's clipboard, when another program changed it since
        (through onSynchronize; nothing without a desktop bridge). [main] */
    void synchronize()
    {
        if (onSynchronize)
            onSynchronize(*this);
    }
    /** Set by the desktop bridge. Unset by default. */
    std::function<void(Pasteboard&)> onSynchronize;

private:
    void changed();

    std::string mName;
    long mChangeCount = 0;
    std::vector<std::shared_ptr<PasteboardItem>> mItems;
};

} // namespace platform
