#pragma once
// Another program's XDND drop target in tests of drags out of our windows
// (Xvfb in the test run): a window of its own connection at (600, 500),
// 200 x 100, answering on a thread of its own. It accepts with the action
// the source suggests (or refuses), reads the targets, the URI list and the
// text at the drop and finishes with the suggested action. Given a folder, it
// plays a file manager speaking the direct-save protocol when the drag offers
// it: it reads the suggested name, writes the file's URL in that folder onto
// the source window and asks the source to save there.

#include "PlatformX11Support.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

using platform::x11::atom;

/** A client message of format 32 to a window (no event mask: its creator gets it). */
inline void sendMessage(xcb_connection_t* c, xcb_window_t to, xcb_window_t window, xcb_atom_t type,
    std::initializer_list<uint32_t> data)
{
    platform::x11::sendClientMessage(c, to, window, type, data);
}

inline std::string atomName(xcb_connection_t* c, xcb_atom_t a)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
    std::string name = r ? std::string(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r))) : "";
    std::free(r);
    return name;
}

/** The drop target (see the file's head). */
class ForeignTarget {
public:
    explicit ForeignTarget(bool accept, std::string directSaveFolder = {})
        : mAccept(accept)
        , mDirectSaveFolder(std::move(directSaveFolder))
    {
        c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 600, 500, 200, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const uint32_t version = 5;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "XdndAware"), XCB_ATOM_ATOM, 32, 1, &version);
        xcb_map_window(c, window);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // mapped before the drag looks
        mThread = std::thread([this] { run(); });
    }
    ~ForeignTarget()
    {
        stop();
        xcb_disconnect(c);
    }
    /** Ends the target's thread: what it saw may be read then. */
    void stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    /** The messages seen so far, while the thread runs. */
    std::vector<std::string> messagesNow()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return messages;
    }
    /** What the target saw. */
    std::vector<std::string> messages, enterTypes, targets;
    std::string uriList, text;
    std::string suggested;
    /** The direct-save exchange: the name the source suggested and its answer ("S", "F", "E"). */
    std::string saveName, saveAnswer;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;

private:
    void run()
    {
        const xcb_atom_t enter = atom(c, "XdndEnter"), position = atom(c, "XdndPosition"), leave = atom(c, "XdndLeave"),
                         drop = atom(c, "XdndDrop"), status = atom(c, "XdndStatus"), finished = atom(c, "XdndFinished"),
                         typeList = atom(c, "XdndTypeList");
        xcb_window_t source = 0;
        xcb_atom_t action = 0;
        while (!mStop) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* msg = reinterpret_cast<xcb_client_message_event_t*>(e);
                const uint32_t* l = msg->data.data32;
                source = l[0];
                std::lock_guard<std::mutex> lock(mMutex);
                if (msg->type == enter) {
                    messages.push_back("enter");
                    std::vector<xcb_atom_t> types(l + 2, l + 5);
                    if (l[1] & 1) {
                        xcb_get_property_reply_t* p = xcb_get_property_reply(
                            c, xcb_get_property(c, 0, source, typeList, XCB_ATOM_ATOM, 0, 64), nullptr);
                        if (p) { // the source window may be gone by now
                            const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
                            types.assign(a, a + xcb_get_property_value_length(p) / 4);
                        }
                        std::free(p);
                    }
                    for (xcb_atom_t t : types)
                        if (t != XCB_NONE)
                            enterTypes.push_back(atomName(c, t));
                } else if (msg->type == position) {
                    messages.push_back("position " + std::to_string(l[2] >> 16) + "," + std::to_string(l[2] & 0xFFFF));
                    action = l[4];
                    suggested = atomName(c, action);
                    sendMessage(c, source, window, status, { window, mAccept ? 1u : 0u, 0, 0, mAccept ? action : 0u });
                } else if (msg->type == leave) {
                    messages.push_back("leave");
                } else if (msg->type == drop) {
                    messages.push_back("drop");
                    for (const std::string& t : split(convert("TARGETS")))
                        targets.push_back(t);
                    uriList = convert("text/uri-list");
                    text = convert("UTF8_STRING");
                    if (!mDirectSaveFolder.empty()
                        && std::find(enterTypes.begin(), enterTypes.end(), "XdndDirectSave0") != enterTypes.end())
                        saveDirect(source);
                    sendMessage(c, source, window, finished, { window, 1, action, 0, 0 });
                }
            }
            std::free(e);
        }
    }
    static std::vector<std::string> split(const std::string& names)
    {
        std::vector<std::string> out;
        std::istringstream in(names);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    /** The selection's value for a target (TARGETS: the atoms' names, one a line); empty when refused. */
    std::string convert(const char* target)
    {
        const xcb_atom_t t = atom(c, target), property = atom(c, "KT_TEST_DROP");
        xcb_convert_selection(c, window, atom(c, "XdndSelection"), t, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const bool notify = (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            const bool refused = notify && reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == XCB_NONE;
            std::free(e);
            if (!notify)
                continue;
            if (refused)
                return {};
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
            std::string value;
            if (r && r->format == 8)
                value.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
            if (r && r->format == 32)
                for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                    value += atomName(c, static_cast<const xcb_atom_t*>(xcb_get_property_value(r))[i]) + "\n";
            std::free(r);
            return value;
        }
        return {};
    }

    void saveDirect(xcb_window_t source)
    {
        const xcb_atom_t property = atom(c, "XdndDirectSave0");
        xcb_get_property_reply_t* r
            = xcb_get_property_reply(c, xcb_get_property(c, 0, source, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (r && r->format == 8)
            saveName.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        const std::string url = "file://" + mDirectSaveFolder + "/" + saveName;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, property, atom(c, "text/plain"), 8, uint32_t(url.size()),
            url.data());
        saveAnswer = convert("XdndDirectSave0");
    }

    bool mAccept;
    std::string mDirectSaveFolder;
    std::mutex mMutex;
    std::atomic<bool> mStop { false };
    std::thread mThread;
};

} // namespace x11test
