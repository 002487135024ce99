#pragma once
// Keys a VST 2 or VST 3 host offers through its format's call (effEditKeyDown
// and effEditKeyUp, onKeyDown and onKeyUp) while the product's editor has an
// entry open, as a user meets them: the save dialog's name field and the
// preset browser's search field (an in-place entry) take every key, which acts
// there; with nothing open a key the editor does not use is the host's. Both
// formats number their virtual keys and modifier bits alike, so one list of
// keys serves both fake hosts. A host may hand a key both ways, its call and
// the window's event sent on to the editor, in any order: the pair types once,
// and what a dead key composes comes from the window's keyboard. The window's
// copy carries the server's time of the press, as a keyboard's event does: the
// editor pairs the two by when the key was pressed, however long it takes to
// read the window's copy.
#include "ProductSkin.h"
#include "TempFolder.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace entry_keys {

// The formats' shared numbers.
constexpr int kShift = 1;
constexpr int kCommand = 4; // Ctrl on Linux
constexpr int kBackspace = 1, kReturn = 4, kEscape = 6, kSpace = 7, kF5 = 44, kShiftKey = 54;

struct Key {
    const char* what;
    int virtualKey;
    char32_t character;
    int modifiers;
};

/** The order in which the two ways deliver a key's press (+) and release (-): W the window's event, H the call. */
enum class Order {
    WindowPressFirst, // W+ H+ W- H-
    HostPressFirst, // H+ W+ H- W-
    WindowTapFirst, // W+ W- H+ H-: the window's whole tap before the host's
    HostTapFirst, // H+ H- W+ W-
};

/** A key a host hands both ways: its call (the character it types; none for a dead key, whose text the window's
    keyboard composes with the next key) and the window's event of the key that gives the keysym without
    modifiers, with the X modifier state (Shift 0x01; AltGr, the third level, 0x80 on the German layout). */
struct BothWays {
    Key call;
    uint32_t keysym;
    uint16_t state;
    Order order;
};

/** Keys typed on the German layout, each handed both ways in one of the orders: Shift+1, Shift+Ö, AltGr+Q and
    AltGr+E, the dead circumflex then "o" twice (each "ô"), then "o" twice, which types twice. The name they type
    where the compose table is the user's locale's (kComposeLocale). */
inline const std::vector<BothWays>& germanKeysBothWays()
{
    constexpr uint16_t kXShift = 0x01, kXAltGr = 0x80;
    static const std::vector<BothWays> keys {
        { { "Shift+1", 0, U'!', kShift }, XK_1, kXShift, Order::HostPressFirst },
        { { "Shift+\u00d6", 0, U'\u00d6', kShift }, XK_odiaeresis, kXShift, Order::WindowPressFirst },
        { { "AltGr+Q", 0, U'@', 0 }, XK_q, kXAltGr, Order::HostTapFirst },
        { { "AltGr+E", 0, U'\u20ac', 0 }, XK_e, kXAltGr, Order::WindowTapFirst },
        { { "dead circumflex", 0, 0, 0 }, XK_dead_circumflex, 0, Order::HostTapFirst },
        { { "o after it", 0, U'o', 0 }, XK_o, 0, Order::HostTapFirst },
        { { "dead circumflex again", 0, 0, 0 }, XK_dead_circumflex, 0, Order::WindowTapFirst },
        { { "o after it again", 0, U'o', 0 }, XK_o, 0, Order::WindowTapFirst },
        { { "o", 0, U'o', 0 }, XK_o, 0, Order::HostTapFirst },
        { { "o again", 0, U'o', 0 }, XK_o, 0, Order::WindowPressFirst },
    };
    return keys;
}
inline const std::string kGermanKeysTyped = "!\u00d6@\u20ac\u00f4\u00f4oo";
/** The locale whose compose table the editor's keyboard reads (LC_ALL): a UTF-8 locale's has the dead keys'
    sequences (the German one's is the same table); the product's language stays English. */
inline const char* const kComposeLocale = "en_US.UTF-8";

const Key kCtrlS { "Ctrl+S", 0, 's', kCommand };
const Key kCtrlP { "Ctrl+P", 0, 'p', kCommand };
const Key kF5Key { "F5", kF5, 0, 0 };

/** The product's skin and locale (its save dialog) in a data folder. */
inline void installSkinAndLocale(const std::filesystem::path& dataFolder)
{
    kt_test::installProductSkin(dataFolder);
    const std::filesystem::path locale = dataFolder / "y-zo/Brindlesky/Locale";
    std::filesystem::create_directories(locale);
    std::filesystem::copy_file(KT_LOCALE_ARCHIVE, locale / "en.yzo-locale",
        std::filesystem::copy_options::overwrite_existing);
}

/** Whether a preset file of the name lies anywhere below the folder. */
inline bool presetSaved(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == name + ".z2i")
            return true;
    return false;
}

/** What the scenario needs of a fake host with the editor open on the product's skin. */
struct Host {
    /** The key's press (down) or release through the format's call: whether the editor used it. */
    std::function<bool(bool down, const Key& key)> offer;
    /** A click at (x, y from the top) of the editor's window. */
    std::function<void(int x, int y)> click;
    /** The host's loop or idle calls for the time given. */
    std::function<void(double seconds)> pump;
    /** The editor window's pixel at (x, y from the top). */
    std::function<uint32_t(int x, int y)> pixel;
    /** The folder the saves land below: the test's home, which holds the user's data folder and, for an account
        that may write them, the machine-wide ones. */
    std::filesystem::path home;
    /** The press (down) or release of the keysym's key, with the X modifier state, stamped with the server's time
        given, sent on to the editor's window; the host's next idle call reads it. */
    std::function<void(bool down, uint32_t keysym, uint16_t state, uint32_t serverTime)> windowKey;
    /** The X server's time now. */
    std::function<uint32_t()> serverTime;
};

class Scenario {
public:
    explicit Scenario(Host host)
        : mHost(std::move(host))
    {
    }

    /** The press and release of a key; the release is answered as the press was. Whether the press was used. */
    bool press(const Key& key)
    {
        const bool down = mHost.offer(true, key);
        const bool up = mHost.offer(false, key);
        EXPECT_EQ(up, down) << key.what << "'s release";
        return down;
    }
    /** Each character of the text as the host offers it, Space as its virtual key; every one used. */
    void type(const std::string& text)
    {
        for (const char c : text) {
            const Key key { "a letter", c == ' ' ? kSpace : 0, c == ' ' ? U' ' : char32_t(c), 0 };
            EXPECT_TRUE(press(key)) << "'" << c << "'";
        }
    }
    /** Whether an entry keeps the keyboard: the Shift key alone, of no use to the editor, is used only then. */
    bool kept() { return press({ "Shift", kShiftKey, 0, kShift }); }
    /** The host's loop runs until the entry is open (true) or closed (false); whether it came. */
    bool waitFor(bool open)
    {
        for (int i = 0; i < 600; ++i) {
            if (kept() == open)
                return true;
            mHost.pump(0.1);
        }
        return false;
    }
    /** The host's save, print and a function key: while an entry is open each is used and types nothing. */
    void hostShortcutsTypeNothing()
    {
        for (const Key& key : { kCtrlS, kCtrlP, kF5Key })
            EXPECT_TRUE(press(key)) << key.what << " while an entry is open";
    }

    /** The save control opens the dialog: the name typed with Space and Backspace is saved by Return; Escape ends
        the next dialog without a save. */
    void saveDialog()
    {
        mHost.click(755, 22); // the save button beside the preset name
        ASSERT_TRUE(waitFor(true)) << "the save dialog did not open";
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(press({ "Backspace", kBackspace, 0, 0 })) << "the proposal was not emptied";
        type("Keys typedx");
        hostShortcutsTypeNothing();
        EXPECT_TRUE(press({ "Backspace", kBackspace, 0, 0 }));
        EXPECT_TRUE(press({ "Return", kReturn, 0, 0 }));
        EXPECT_TRUE(waitFor(false)) << "Return did not end the dialog";
        EXPECT_TRUE(waitUntil([&] { return presetSaved(mHost.home, "Keys typed"); }))
            << "no preset \"Keys typed\" saved from the typed name";

        mHost.click(755, 22);
        ASSERT_TRUE(waitFor(true)) << "the save dialog did not open again";
        type("Gone");
        EXPECT_TRUE(press({ "Escape", kEscape, 0, 0 }));
        EXPECT_TRUE(waitFor(false)) << "Escape did not end the dialog";
        mHost.pump(0.3);
        EXPECT_FALSE(presetSaved(mHost.home, "Gone"));
        EXPECT_FALSE(press(kCtrlS)) << "with nothing open Ctrl+S is the host's save";
    }

    /** Keys the host hands both ways into the save dialog's name: each pair types once, so the preset saved has
        the name. */
    void keysHandedBothWays(const std::vector<BothWays>& keys, const std::string& name)
    {
        mHost.click(755, 22);
        ASSERT_TRUE(waitFor(true)) << "the save dialog did not open";
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(press({ "Backspace", kBackspace, 0, 0 })) << "the proposal was not emptied";
        for (const BothWays& key : keys) {
            // The key went down once and up once: both ways' copies of each are of that moment, the time the first
            // of them is handed on.
            std::optional<uint32_t> when[2];
            const auto pressed = [&](bool down) {
                if (!when[down])
                    when[down] = mHost.serverTime();
                return *when[down];
            };
            const auto window = [&](bool down) { mHost.windowKey(down, key.keysym, key.state, pressed(down)); };
            const auto call = [&](bool down) {
                pressed(down);
                EXPECT_TRUE(mHost.offer(down, key.call)) << key.call.what << (down ? " down" : " up");
            };
            switch (key.order) {
            case Order::WindowPressFirst: window(true), call(true), window(false), call(false); break;
            case Order::HostPressFirst: call(true), window(true), call(false), window(false); break;
            case Order::WindowTapFirst: window(true), window(false), call(true), call(false); break;
            case Order::HostTapFirst: call(true), call(false), window(true), window(false); break;
            }
        }
        EXPECT_TRUE(press({ "Return", kReturn, 0, 0 }));
        EXPECT_TRUE(waitFor(false)) << "Return did not end the dialog";
        EXPECT_TRUE(waitUntil([&] { return presetSaved(mHost.home, name); }))
            << "no preset \"" << name << "\" saved from the keys typed";
    }

    /** The preset browser's search field, an in-place entry: the letters typed show in it, Return and Escape end
        it. */
    void searchField()
    {
        mHost.click(727, 22); // the browser's button
        mHost.pump(0.5);
        constexpr int left = 196, top = 54, right = 392, bottom = 70; // inside the field, in the browser's pane
        mHost.click(294, 62);
        ASSERT_TRUE(waitFor(true)) << "the search field's entry did not open";
        mHost.pump(0.3);
        const std::vector<uint32_t> before = fieldPixels(left, top, right, bottom);
        type("www www");
        hostShortcutsTypeNothing();
        EXPECT_TRUE(waitUntil([&] { return differing(before, fieldPixels(left, top, right, bottom)) > 20; }))
            << "the letters typed do not show in the field";
        EXPECT_TRUE(press({ "Return", kReturn, 0, 0 }));
        EXPECT_TRUE(waitFor(false)) << "Return did not end the entry";

        mHost.click(294, 62);
        ASSERT_TRUE(waitFor(true)) << "the search field's entry did not open again";
        type("x");
        EXPECT_TRUE(press({ "Escape", kEscape, 0, 0 }));
        EXPECT_TRUE(waitFor(false)) << "Escape did not end the entry";
        EXPECT_FALSE(press(kCtrlS)) << "with nothing open Ctrl+S is the host's save";
    }

private:
    bool waitUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 600; ++i) {
            if (done())
                return true;
            mHost.pump(0.1);
        }
        return done();
    }
    std::vector<uint32_t> fieldPixels(int left, int top, int right, int bottom)
    {
        std::vector<uint32_t> out;
        for (int y = top; y < bottom; y += 2)
            for (int x = left; x < right; x += 2)
                out.push_back(mHost.pixel(x, y));
        return out;
    }
    static int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }

    Host mHost;
};

} // namespace entry_keys
