#include "KT_View_Hotspot.h"

#include "KT_BuiltinControls.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ObjectHost.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kGraphicNames[][32] = { "HotSpotBackground" };

// Skin names go into the help page in three roles, each with its own quoting, so that no name can add markup,
// style rules or script to the page the user opens.

/** The name with ASCII letters, digits and the characters of kept as they are, and every other byte as mark and
    two hex digits. */
std::string encodeOthers(const char* name, const char* kept, char mark)
{
    std::string out;
    for (const char* p = name; p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr(kept, c)) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%c%02X", mark, c);
            out += hex;
        }
    }
    return out;
}

/** The name as an HTML id and CSS selector. */
std::string helpId(const char* name) { return encodeOthers(name, "-_", '_'); }

/** The name as one part of a URL path: unreserved characters kept, every other byte percent-encoded. */
std::string helpUrlPart(const char* name) { return encodeOthers(name, "-_.~", '%'); }

/** The name as HTML text. */
std::string helpText(const char* name)
{
    std::string out;
    for (const char* p = name; p && *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += *p; break;
        }
    }
    return out;
}

} // namespace

KT_View_Hotspot::KT_View_Hotspot(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Hotspot>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

void KT_View_Hotspot::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Hotspot>, int(sizeof(KT_View_Hotspot)),
        24, 24, 0x1700, 6);
}

void KT_View_Hotspot::draw(KT_Context* context)
{
    if (context && mGraphics[0])
        mGraphics[0]->drawFrame(context, mBounds, 0, 0, 1.0f, 0, 1.0f);
}

void KT_View_Hotspot::getRelativeArea(int& left, int& top, int& width, int& height) const
{
    KT_Rect area = mBounds;
    if (const KT_ViewControl* parent = parentControl()) {
        area.x -= parent->getPosition()->x;
        area.y -= parent->getPosition()->y;
    }
    left = int(area.x);
    top = int(area.y);
    width = int(area.w);
    height = int(area.h);
}

bool KT_View_Hotspot::mouseDown(vec2, int)
{
    KT_ViewControl* parent = parentControl();
    KT_Graphic* image = parent && parent->getNumGraphicSlots() > 0 ? parent->getGraphic(0) : nullptr;
    const char* imageName = image ? image->getName() : getName();
    const KT_Rect size = parent ? *parent->getPosition() : mBounds;
    // The parts of every hotspot come through one broadcast each. The parent sends it; a hotspot without a
    // parent sends it from no object, so that it hears its own broadcast too.
    auto broadcast = [&](int part) {
        if (parent)
            parent->sendMessage(0, kMessageHelpPage, part, nullptr);
        else if (host)
            host->broadcast(nullptr, 0, kMessageHelpPage, part, nullptr);
    };
    debugPrint("<HTML><HEAD></HEAD><BODY>");
    debugPrint("<style type=\"text/css\">");
    debugPrint("DIV.image_map { display:block; width:%dpx; height:%dpx; background:url(%s%s.jpg); "
               "position:relative; margin:2px auto 2px auto;}",
        int(size.w), int(size.h), kHelpAddress, helpUrlPart(imageName).c_str());
    debugPrint("a.HotSpot { display:block; width:24px; height:24px; background:url(%sHotSpot.png); "
               "padding-top:2px; overflow:visible;}",
        kHelpAddress);
    broadcast(0);
    debugPrint("</style>");
    debugPrint("<DIV class=\"image_map\">");
    broadcast(1);
    debugPrint("</DIV>");
    broadcast(2);
    return true;
}

void KT_View_Hotspot::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message != kMessageHelpPage) {
        KT_ViewControl::receiveMessage(sender, message, value, data);
        return;
    }
    const std::string id = helpId(getName());
    const std::string text = helpText(getName());
    const char* n = id.c_str();
    int left = 0, top = 0, width = 0, height = 0;
    getRelativeArea(left, top, width, height);
    switch (value) {
    case 0:
        debugPrint("#hotspot_%s { display:block; left: %dpx; top: %dpx; width: %dpx; height: %dpx; "
                   "padding-top:2px; overflow:hidden; position:absolute;}",
            n, left, top, width, height);
        break;
    case 1:
        debugPrint("\t<DIV id=\"hotspot_%s\"><a class=\"HotSpot\" rel=\"{content:'tipContainer_%s',position:-1}\">"
                   "</a></DIV>",
            n, n);
        break;
    case 2:
        debugPrint("\t<DIV id=\"tipContainer_%s\" class=\"tipContainer\">", n);
        debugPrint("\t\t<H3>%s</H3>", text.c_str());
        debugPrint("\t\tsome text about %s", text.c_str());
        debugPrint("\t</DIV>");
        break;
    default:
        break;
    }
}
