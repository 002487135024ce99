#pragma once
// A named mouse cursor: one of the twelve system cursors, or a custom cursor
// made from a GUI graphic with a hotspot and an optional size. A movable
// handle to its record; changing a custom cursor's hotspot, graphic or size
// builds a new record. The platform's own cursor object is made by the window
// layer; this half knows names, graphics, hotspots and the setup line. Main
// thread only.

#include "KT_Vec.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class KT_Graphic;
class KT_ViewControl;

class KT_Cursor {
public:
    static constexpr int kNumSystemCursors = 12;
    /** The order in which the view registers the system cursors. */
    static constexpr int kRegistrationOrder[kNumSystemCursors] = { 0, 4, 5, 6, 7, 8, 1, 2, 3, 9, 10, 11 };

    /** A null cursor. */
    KT_Cursor() = default;
    /** A custom cursor; without a graphic it logs "ERROR(Cursor::Impl): Could not create Cursor without
        graphic." and shows nothing. [main] */
    KT_Cursor(const std::string& name, KT_Graphic* graphic, vec2 hotspot, vec2 size, bool hasSize);
    KT_Cursor(KT_Cursor&&) noexcept = default;
    KT_Cursor& operator=(KT_Cursor&&) noexcept = default;
    KT_Cursor(const KT_Cursor&) = delete;
    KT_Cursor& operator=(const KT_Cursor&) = delete;
    ~KT_Cursor();

    /** System cursor 0 to 11, named "System." and its short name; above 11 "System." alone. [main] */
    static KT_Cursor createSystemCursor(int index);
    static const std::string& defaultName();

    bool isNull() const { return !mImpl; }
    bool isDefault() const;
    /** The name; empty for a null cursor. */
    const std::string& getName() const;
    /** The custom cursor's graphic; null for system and null cursors (no platform image here). */
    KT_Graphic* getGraphic() const;
    vec2 getHotspot() const;
    vec2 getExplicitSize(bool& hasSize) const;
    /** The explicit size when given, else the graphic's size; (0, 0) without graphic. [main] */
    vec2 getSize() const;
    /** Whether the cursor was made as a system cursor. */
    bool isSystemCursor() const;
    /** Custom cursors with a graphic only: rebuilt with the new hotspot. [main] */
    void setHotspot(vec2 hotspot);
    /** Custom (not null, not system) cursors: rebuilt with the new graphic. [main] */
    void setGraphic(KT_Graphic* graphic);
    /** Custom (not null, not system) cursors: rebuilt with the new size. [main] */
    void setSize(vec2 size, bool hasSize);
    /** Writes the CURSOR line; nothing without a graphic. [main] */
    void outputSetup(std::FILE* file) const;
    /** The names of the cursors the tree uses (controls with KT_CursorProtocol), sorted, no duplicates. */
    static std::vector<std::string> collectCursorNames(KT_ViewControl* root);

private:
    struct Impl {
        KT_Graphic* graphic = nullptr;
        std::string name;
        vec2 hotspot;
        vec2 size;
        bool hasSize = false;
        bool system = false;
    };
    std::unique_ptr<Impl> mImpl;
};

/** Controls that use cursors of their own say which. */
class KT_CursorProtocol {
public:
    virtual ~KT_CursorProtocol() = default;
    virtual std::vector<std::string> getCursorNames() = 0;
};
