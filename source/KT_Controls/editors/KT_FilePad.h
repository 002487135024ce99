#pragma once
// A small pad through which the user hands a WAV file's path to the engine: chosen in an open panel,
// dropped, pasted or picked from the product's samples. The path goes as text to the first of eight data
// ports that is bound and empty; "Clear" empties them all. Its colour tells whether a drag would be taken
// and whether it holds a path. Main thread only.

#include "KT_DragDrop.h"
#include "KT_ViewControl.h"

#include <string>

class KT_FilePad : public KT_ViewControl, public KT_DragDrop::Receiver {
public:
    static constexpr const char* kTypeName = "FilePad";
    static constexpr int kNumPorts = 8;
    static constexpr int kWavType = 22;

    KT_FilePad(KT_ViewMan* viewMan, const KT_Rect* bounds);
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "Use Sampefolder": "Not" or "Flat". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The pad's menu: "Paste" (with a WAV file on the clipboard), "Clear", "Pick File", the samples. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void draw(KT_Context* context) override;

    void dragEntered(KT_DragDrop::Session*) override {}
    /** "Load Sample" for a drag carrying a WAV file, else "Not Allowed". [main] */
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session* session) override;
    /** Hands on the path of every WAV item; refused silently while preset access is blocked. [main] */
    bool handleDrop(KT_DragDrop::Session* session) override;

    /** The first bound port without a text; all full: the highest bound one; none bound: 0. [main] */
    int choosePort();
    void pasteFromClipboard();
    void pickFile();
    /** Empty texts to all eight ports. [main] */
    void clear();
    /** Sends the whole path to the chosen port; false (logged) when it does not fit the port's data. [main] */
    bool handOn(const std::string& path);

    const std::string& getPathText() const { return mPathText; }
    bool isHovering() const { return mHovering; }
    bool isAccepted() const { return mAccepted; }

private:
    /** The port's data size in bytes; 0 for an unbound port. */
    size_t dataSize(int port);

    bool mHovering = false;
    bool mAccepted = false;
    std::string mPathText;
    int32_t mUseSampleFolder = 0;
};
