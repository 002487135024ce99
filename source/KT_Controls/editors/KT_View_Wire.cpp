/*
 * Draws patch cables between source and destination jacks and keeps them in step with the
 * parameters behind them. A destination jack's integer parameter names its source;
 * setParameterValue turns that number into a source link, a path and a place in the view's on-top
 * list. A jack whose text ports are connected acts as boss: it gives the jacks short ids and
 * writes their stacking and colours into two text parameters. User changes reach the boss through
 * messages and the "WireUp!" and "WireColor" properties, while incoming text is applied by
 * reSequenceWires. Registration has to come first, because the text refers to jacks by id alone.
 * Shading settings, the scratch context and the raise list are shared between jacks.
 */
#include "KT_View_Wire.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_PathSimplify.h"
#include "KT_ValueToString.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_View_WireState.h"
#include "KT_WireColourMap.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace KT_WireState;

namespace {

constexpr int32_t kIntegerKinds[] = { KT_parameter::kKindInteger };
constexpr int32_t kTextKinds[] = { KT_parameter::kTypeTextBlock };
constexpr KT_PortDescriptor kInPorts[] = {
    { 0, "Wire Param", 1, kIntegerKinds },
    { 1, "WireSeqText", 1, kTextKinds },
    { 2, "WireColourText", 1, kTextKinds },
};
constexpr char kOutColours[][32] = { "Ring", "Inner", "Wire" };
constexpr char kInColours[][32] = { "Ring", "Inner", "Outer", "Wire" };
constexpr char kGraphics[][32] = { "WirePlug" };
// readPreferences passes the position in this table to setWireWeight, so "slim" means 1.
// Reordering the entries changes what a stored preference selects. The transparency table below
// works the same way.
constexpr char kWeightOptions[][32] = { "thick", "slim", "line", "hair", "natural" };
constexpr char kTransparencyOptions[][32] = { "solid", "see thru", "x-ray", "ghosted" };
// An end of a cable closer than this to another cable's path makes zOrderListChanged raise that
// other cable.
constexpr float kNearCable = 20;

// The tube shading settings as the property table stores them; every change goes on to the painters.
WireShading gShadingProperties;
// The off-screen context cached cables are copied through; replaced for a cable of another size.
std::unique_ptr<KT_Context> gScratch;
// The area gScratch was made for. drawOnTop compares only width and height, so cables of equal
// size share one context wherever they lie.
KT_Rect gScratchSize;
// Cables raised above a joining one during one on-top change.
std::vector<KT_ViewControl*> gSwapped;
// Set only around the setOnTop call inside zOrderListChanged, so that a notification caused by
// that call can be told from one that starts a new change.
bool gRaising = false;

// The number of colours is taken from the array type, so adding a name to a colour table needs no
// second change. The descriptor stores pointers to the tables, which therefore must outlive it.
template <size_t Colours>
KT_ControlClassDescriptor descriptor(const char (&colours)[Colours][32], int ports, const KT_PortDescriptor* table)
{
    KT_ControlClassDescriptor d;
    d.numPorts = ports;
    d.portDescriptors = table;
    d.numColours = int32_t(Colours);
    d.colourNames = colours;
    d.numGraphics = 1;
    d.graphicNames = kGraphics;
    return d;
}

/** The box of the points, x and y rounded down, width and height rounded up. */
KT_Rect pointBox(const vec2* points, int count)
{
    // Needs at least one point, since the first is read before the count is looked at.
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x);
        y0 = std::min(y0, points[i].y);
        x1 = std::max(x1, points[i].x);
        y1 = std::max(y1, points[i].y);
    }
    // The size is rounded from the difference, not from the far edge: x from 10.6 to 20.4 gives a
    // left of 10 and a width of 10, so the last point can lie up to a unit outside. The callers
    // that invalidate add a margin of 8.
    return { std::floor(x0), std::floor(y0), std::ceil(x1 - x0), std::ceil(y1 - y0) };
}

KT_Rect grown(KT_Rect r, float by) { return { r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by }; }

vec2 centre(const KT_Rect* r) { return { r->x + r->w / 2, r->y + r->h / 2 }; }

/** The leading decimal number of a text, as the "WireColor" command reads it. */
int leadingNumber(const char* text) { return int(std::strtol(text, nullptr, 10)); }

const char* base62 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Writes three base 62 digits, lowest first, and a terminator, so id needs room for four
// characters. For h = 100 the digits are 38, 1 and 0, giving "C10". Ids repeat after 238328 values
// of h. The alphabet has neither ':' nor '>', which the sequence text uses as separators.
void writeId(uint32_t h, char* id)
{
    id[0] = base62[h % 62];
    id[1] = base62[(h / 62) % 62];
    id[2] = base62[(h / 3844) % 62];
    id[3] = 0;
}

/** Whether following from's stacking reaches to (or is it): stacking to on from would close a loop, and
    every rebuild would then follow it without end. */
bool stacksOnto(const KT_View_WireIn* from, const KT_View_WireIn* to)
{
    // The step limit ends the walk even when the links already form a ring that does not pass
    // through to. Such a chain counts as a hit, so the caller refuses the new link.
    for (int depth = 0; from && depth <= KT_ViewMan::kMaxOnTop * 8; from = from->getChainedFrom(), ++depth)
        if (from == to)
            return true;
    return from != nullptr; // a chain this long is a loop already
}

void drawJack(KT_ViewControl& jack, KT_Context* context)
{
    // Works for both kinds of jack because "Ring" and "Inner" are the first two names in both
    // colour tables. The parts are painted from back to front, and a missing graphic or colour
    // just leaves its part out.
    const KT_Rect& r = *jack.getPosition();
    if (KT_Graphic* plug = jack.getGraphic(0))
        plug->drawFrame(context, r, 0, 0, 0, 0, 1);
    if (KT_Colour* ring = jack.getColour(0)) {
        context->setColour(ring);
        context->fillRect(r);
    }
    if (KT_Colour* inner = jack.getColour(1)) {
        context->setColour(inner);
        context->strokeRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1 }, 1);
    }
}

} // namespace

// ---- Source jack ------------------------------------------------------------------------------

void KT_View_WireOut::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_WireOut>,
        int(sizeof(KT_View_WireOut)), 24, 24, 0x1700, 1);
    // The destination jack is registered here as well, so this one call makes both kinds
    // available.
    KT_BuiltinControls::bind(KT_View_WireIn::kTypeName, &KT_EditorControlSetup::create<KT_View_WireIn>,
        int(sizeof(KT_View_WireIn)), 24, 24, 0x1700, 1);
}

KT_View_WireOut::KT_View_WireOut(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_WireOut>;
    setDefaultName(kTypeName);
    initSlots(descriptor(kOutColours, 0, nullptr));
}

KT_View_WireOut::~KT_View_WireOut()
{
    // The on-top list works with plain control pointers, so a jack takes itself out before it goes
    // away.
    if (mView)
        mView->removeOnTop(this);
}

void KT_View_WireOut::reassignPorts(int moduleIndex, bool withSiblings)
{
    KT_ViewControl::reassignPorts(moduleIndex, withSiblings);
    KT_ViewControl* prototype = getPrototype();
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const KT_ModuleInfo* module = vi ? vi->getModuleInfo(moduleIndex) : nullptr;
    // Without a prototype or module the jack keeps the name it has.
    if (!prototype || !module)
        return;
    debugPrint("reassigning %s", prototype->getName());
    std::string name(prototype->getName());
    // Keeps the first five characters of the prototype's name and puts the new module's name
    // behind them: "Wire@Osc1" for a module shown as "Osc2" becomes "Wire@Osc2". Destination jacks
    // look their source up by exactly this form, "Wire@" plus a name from the parameter's value
    // strings.
    name = name.substr(0, std::min<size_t>(5, name.size())) + module->displayName;
    debugPrint("to %s", name.c_str());
    setName(name);
    setLabelText(module->displayName);
}

void KT_View_WireOut::updateCable(bool recompute)
{
    if (recompute)
        calculateWirePath(mPoints, mCableStart, mCableEnd, mPointCount);
    // Only the area of the present path is invalidated. Whoever moves the cable has to invalidate
    // the old area before the path changes.
    if (mView && mPointCount > 0)
        mView->invalidateRect(grown(pointBox(mPoints, mPointCount), 8));
}

KT_Rect KT_View_WireOut::lineArea() const
{
    // Covers the straight line between the two ends, independent of any calculated path. The extra
    // unit below makes up for pointBox rounding the size from the difference.
    const vec2 ends[2] = { mCableStart, mCableEnd };
    KT_Rect r = pointBox(ends, 2);
    r.w += 1, r.h += 1; // rounded outward
    return grown(r, 8);
}

void KT_View_WireOut::getBounds(KT_Rect& out) const
{
    // Once a path exists the bounds are those of the cable, not of the jack.
    out = mPointCount > 0 ? pointBox(mPoints, mPointCount) : *getPosition();
}

void KT_View_WireOut::draw(KT_Context* context) { drawJack(*this, context); }

void KT_View_WireOut::drawOnTop(KT_Context* context)
{
    if (KT_Colour* c = getWireColour())
        context->setColour(c);
    // A plain straight line stands in while mMoveAllWires is set or no path has been calculated;
    // otherwise the path is painted as a shaded cable.
    if (mMoveAllWires || mPointCount < 1)
        context->drawLine(mCableStart, mCableEnd, 5);
    else
        paintWire(*context->getClipRect(), context, mPoints, mPointCount, getWireColour());
}

// ---- Destination jack: life, ports and values ------------------------------------------------

void KT_View_WireIn::setWireColourCounter(int counter) { colourCounter = counter; }
// A seed set before the jacks are constructed makes their starting colours repeatable. Without
// one, the address of the first jack constructed supplies it.
void KT_View_WireIn::setConstructionSeed(int64_t seed) { constructionSeed = seed; }
bool KT_View_WireIn::isWireGestureActive() { return gesture; }

KT_View_WireIn::KT_View_WireIn(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_WireIn>;
    setDefaultName(kTypeName);
    initSlots(descriptor(kInColours, 3, kInPorts));
    if (!constructionSeed)
        constructionSeed = int64_t(reinterpret_cast<intptr_t>(this));
    // Each new jack moves the shared seed on and takes its colour from the remainder. A seed of
    // 1600 becomes 101 and gives colour 5; the next jack turns 101 into 7 and gets colour 1. This
    // is only a starting colour, as onViewInitialized chooses again.
    constructionSeed = (*constructionSeed >> 4) + 1;
    mColourIndex = int32_t(uint32_t(uint64_t(*constructionSeed))) % 6;
    if (KT_Colour* c = wireColour(mColourIndex))
        setWireColour(c);
}

KT_View_WireIn::~KT_View_WireIn()
{
    if (mView)
        mView->removeOnTop(this);
    // A boss is expected to have both texts. Message 1 reports colours without a sequence, message
    // 2 a sequence without colours.
    if (!mColourText.empty() && mSequenceText.empty())
        debugPrint(KT_LogLevel::warning, "ALERT! Wire missmatch! 1 - %s", getName());
    if (mSequenceText.empty() != mColourText.empty() && !mSequenceText.empty())
        debugPrint(KT_LogLevel::warning, "ALERT! Wire missmatch! 2 - %s", getName());
    // lastMenuJack and gSwapped outlive a single jack, so both must forget this one before its
    // memory goes.
    if (lastMenuJack.get() == this)
        lastMenuJack.reset();
    std::erase(gSwapped, static_cast<KT_ViewControl*>(this));
    // The cache owner's destructor drops this jack's jobs and waits for a running one.
}

KT_Colour* KT_View_WireIn::wireColour(int index) const
{
    if (!mView)
        return nullptr;
    // The index wraps at six and the names count from one: 0 gives "WireC1", 5 gives "WireC6" and
    // 7 gives "WireC2".
    const std::string name = "WireC" + std::to_string(index % 6 + 1);
    return mView->findColour(name.c_str());
}

int KT_View_WireIn::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The records point into the shared gShadingProperties, so a value edited through one jack
    // applies to the cables of the others too.
    P own[4] = {
        P::make("AmbientLightOffset", P::kFloat, &gShadingProperties.ambientLightOffset, 0, 1, 0.05f),
        P::make("Roundness", P::kFloat, &gShadingProperties.roundness, 0, 1, 0.35f),
        P::make("LightNShadow", P::kFloat, &gShadingProperties.lightNShadow, 0, 1, 0.35f),
        P::make("HighLight", P::kFloat, &gShadingProperties.highLight, 0, 1, 0.18f),
    };
    int count = 0;
    for (P& p : own) {
        p.step = 0.01f;
        // Records beyond the capacity are dropped, and the result is the number written. With a
        // null array nothing is written and the result is 0.
        if (records && count < capacity)
            records[count++] = p;
    }
    return count;
}

void KT_View_WireIn::getPreferences(std::vector<KT_PreferenceDeclaration>& declarations)
{
    // The names are copied into the fixed fields and cut off if too long, but the options stay a
    // pointer, so they must be tables that live as long as the declarations.
    auto declare = [&](const char* name, const char* fallback, const char (*options)[32], int count) {
        KT_PreferenceDeclaration d;
        std::snprintf(d.section, sizeof d.section, "%s", kTypeName);
        std::snprintf(d.name, sizeof d.name, "%s", name);
        std::snprintf(d.defaultValue, sizeof d.defaultValue, "%s", fallback);
        d.scope = KT_PreferenceDeclaration::kScopeType;
        d.options = options;
        d.numOptions = count;
        declarations.push_back(d);
    };
    // The counts here must match the tables and the counts in readPreferences. The fallback has to
    // be spelled exactly like one of the options, because they are compared as text.
    declare("WireWeight", "slim", kWeightOptions, 5);
    declare("WireTransparency", "see thru", kTransparencyOptions, 4);
}

void KT_View_WireIn::readPreferences(bool afterChange)
{
    if (!mView)
        return;
    // Gives the position of the stored text among the options, or -1 when there is no preference
    // or it matches none. On -1 the current setting stays.
    auto read = [&](const char* name, const char (*options)[32], int count) {
        const char* text = mView->getPreference(kTypeName, name, 0);
        for (int i = 0; text && i < count; ++i)
            if (std::strcmp(text, options[i]) == 0)
                return i;
        return -1;
    };
    const int weight = read("WireWeight", kWeightOptions, 5);
    if (weight >= 0)
        setWireWeight(weight);
    const int transparency = read("WireTransparency", kTransparencyOptions, 4);
    if (transparency >= 0)
        setWireTransparency(transparency);
    if (afterChange) {
        // Sequenced cables of natural weight are shown from a cached image, which has to be
        // painted anew for the new look. Other weights are painted directly in drawOnTop, so
        // invalidating is enough for them.
        if (transparency >= 0 && getWireWeight() == kWireNatural && mSequenced)
            requestPaintWireJob();
        invalidateCable();
    }
}

void KT_View_WireIn::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && port == kWirePort) {
        mSourceNames.clear();
        // Name k belongs to the value mValueMin + k. setParameterValue and "WireUp!" both convert
        // by this rule, so names and range have to come from the same parameter.
        if (parameter->kind() == KT_parameter::kKindInteger) {
            mValueMin = int(parameter->min);
            mValueMax = int(parameter->max);
            mValueDefault = int(parameter->defaultValue);
            KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
            if (vi)
                for (const KT_NameCell& cell : KT_ValueToString::getValueStrings(vi, parameter, 0))
                    mSourceNames.emplace_back(cell.text);
        }
    } else if (parameter && parameter->type == KT_parameter::kTypeTextBlock
        && (port == kSequencePort || port == kColourPort)) {
        // Each buffer holds its own parameter's capacity.
        const size_t capacity = size_t(std::max(1.0f, parameter->max));
        // The capacity is at least 1, so a connected text port has a non-empty buffer. The rest of
        // the class tests just that to tell whether a jack holds the sequence or the colours. The
        // timer is started here because it carries out the re-sequencing.
        if (port == kSequencePort) {
            mSequenceText.assign(capacity, 0);
            setTimerClient(true);
        } else {
            debugPrint("wireColourMap initialized");
            mColourMap = std::make_unique<WireColourMap>(128);
            mColourText.assign(capacity, 0);
        }
    }
    // This comes last so that the buffers exist before a value can arrive: setParameterValue drops
    // text whose buffer is still empty.
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_WireIn::setSource(KT_View_WireOut* source) { mSource.reset(source); }

void KT_View_WireIn::setOnTop(bool on)
{
    if (mView)
        mView->setOnTop(this, on, true);
}

void KT_View_WireIn::setParameterValue(int port, const void* value)
{
    // Text values are copied and their effect is left to the timer or, during a gesture, to
    // removeOrphanWires. The wire value takes effect at once.
    KT_ViewControl::setParameterValue(port, value);
    if (!value)
        return;
    if (port == kSequencePort || port == kColourPort) {
        const bool sequence = port == kSequencePort;
        std::vector<char>& buffer = sequence ? mSequenceText : mColourText;
        if (buffer.empty())
            return;
        const char* text = static_cast<const char*>(value);
        // The engine's block may lack a terminator: read no further than the buffer holds.
        const size_t length = strnlen(text, buffer.size() - 1);
        // sendText hands out the buffer itself, so the same pointer can come back as the new
        // value. Clearing the buffer first, as for foreign text, would then wipe the text about to
        // be copied.
        if (text == buffer.data()) {
            buffer[length] = 0; // our own text coming straight back
        } else {
            std::fill(buffer.begin(), buffer.end(), 0);
            std::memcpy(buffer.data(), text, length);
        }
        if (sequence) {
            if (length == 0)
                debugPrint("empty wire sequence set");
            // During a gesture the links in memory are already the newer state, so the text is not
            // applied over them; only cables left without a source are cleared away. Otherwise the
            // timer re-sequences, outside this call.
            if (gesture)
                removeOrphanWires();
            else
                mResequencePending = true;
            return;
        }
        // An empty colour text leaves the map as it was.
        if (length == 0)
            return;
        // Paint jobs under way may carry colours that the new map replaces, so they are dropped
        // before the map is read.
        for (const WireEntry& e : mWireList)
            if (KT_View_WireIn* j = e.jack.get(); e.id[0] && j && findWire(e.id) == j)
                removePaintWireJobs(j);
        if (mColourMap) {
            // Without the clear, entries missing from the new text would live on.
            mColourMap->clear();
            mColourMap->fromString(std::string(buffer.data(), length));
        }
        if (!gesture)
            mResequencePending = true;
        return;
    }
    if (port != kWirePort)
        return;
    // Adding a half before cutting off rounds to the nearest number, so 2.9999 gives 3 and not 2.
    mValue = int(*static_cast<const float*>(value) + 0.5f);
    KT_View_WireOut* found = nullptr;
    mSourceMissing = false;
    if (!mSourceNames.empty()) {
        // A value outside the parameter's range names no source.
        const int k = mValue - mValueMin;
        if (k >= 0 && k < int(mSourceNames.size())) {
            const std::string name = "Wire@" + mSourceNames[size_t(k)];
            KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
            found = dynamic_cast<KT_View_WireOut*>(root ? KT_GuiObject::findByName(root, name.c_str()) : nullptr);
        }
        // Value 0 stands for an unconnected jack, so a failed lookup counts as missing only for
        // other values. onViewInitialized then tries the lookup again.
        if (!found && mValue != 0)
            mSourceMissing = true;
    }
    // The old cable is invalidated while mSource and mPoints still describe it; afterwards its
    // area is lost. The call at the end covers the new path, since updateCable returns without
    // invalidating when a source is connected.
    invalidateCable();
    setSource(found);
    if (getWireWeight() == kWireNatural && mSequenced)
        requestPaintWireJob();
    updateCable(true);
    if (mValue == 0 || !found) {
        if (mView)
            mView->removeOnTop(this);
        mChainedFrom.reset();
    } else {
        KT_Colour* colour = wireColour(mColourIndex);
        setWireColour(colour);
        setOnTop(true);
        // Only a cable that starts at the source itself passes its colour on. A stacked one starts
        // at another destination jack and leaves the source's colour alone.
        if (!mChainedFrom)
            found->setWireColour(colour);
    }
    invalidateCable();
}

// ---- Destination jack: cable -----------------------------------------------------------------

KT_Rect KT_View_WireIn::cableArea() const
{
    // The path is a line without thickness, so the margin leaves room for the cable's body. This
    // rectangle also gives the size of the cached image and of the scratch context, so all of them
    // have to use the same one.
    return grown(pointBox(mPoints, std::max(1, mPointCount)), 8);
}

void KT_View_WireIn::getBounds(KT_Rect& out) const { out = mPointCount > 0 ? cableArea() : *getPosition(); }

void KT_View_WireIn::updateCable(bool recompute)
{
    // With a source and no dragged plug, the ends follow the jacks. A stacked cable starts at the
    // jack below it, not at the source. This branch only recalculates, so the caller invalidates.
    // Otherwise the ends stay as they were set, and the area is invalidated here.
    if (mSource && !mDraggingPlug && recompute) {
        KT_ViewControl* origin = mChainedFrom ? static_cast<KT_ViewControl*>(mChainedFrom.get()) : mSource.get();
        mCableStart = centre(origin->getPosition());
        mCableEnd = centre(getPosition());
        calculateWirePath(mPoints, mCableStart, mCableEnd, mPointCount);
        return;
    }
    if (recompute)
        calculateWirePath(mPoints, mCableStart, mCableEnd, mPointCount);
    if (mView && mPointCount > 0)
        mView->invalidateRect(cableArea());
}

void KT_View_WireIn::invalidateCable()
{
    // Does nothing once the source is gone, so a cable about to lose its source must be
    // invalidated beforehand.
    if (mSource && mView && mPointCount > 0)
        mView->invalidateRect(cableArea());
}

void KT_View_WireIn::boundsChanged() { updateCable(true); }

void KT_View_WireIn::requestPaintWireJob()
{
    // Without a colour or a source there is nothing to paint, and no job is queued.
    KT_Colour* colour = getColour(kWire);
    if (!colour || !mSource)
        return;
    KT_WireCacheOwner::requestPaintWireJob(mView, mPoints, mPointCount, colour, cableArea());
}

bool KT_View_WireIn::visibleWithSource() const
{
    return mSource && isVisible(false) && mSource->isVisible(false);
}

void KT_View_WireIn::draw(KT_Context* context) { drawJack(*this, context); }

void KT_View_WireIn::drawOnTop(KT_Context* context)
{
    const KT_Rect clip = *context->getClipRect();
    int first = 0, last = 0;
    // A cable whose path misses the clip area costs no painting and asks for no cached image.
    if (mPointCount < 1 || !findVisibleWireRange(clip, mPoints, mPointCount, first, last))
        return;
    KT_Colour* colour = getColour(kWire);
    if (!mSource) {
        // A cable without a source is shown only while newCable is set.
        if (newCable && isVisible(false))
            paintWire(clip, context, mPoints, mPointCount, colour);
        return;
    }
    if (!visibleWithSource())
        return;
    // The cached image is used only for a sequenced cable of natural weight that is not being
    // dragged. The others are painted directly on each draw.
    if (getWireWeight() != kWireNatural || !mSequenced || mBeingDragged) {
        paintWire(clip, context, mPoints, mPointCount, colour);
        return;
    }
    const KT_Rect area = cableArea();
    if (gScratch && (gScratchSize.w != area.w || gScratchSize.h != area.h))
        gScratch.reset();
    bool ready;
    {
        // The cache is shared with the paint worker, so even the readiness test needs the lock. It
        // is released again before any painting or context creation, which would hold the worker
        // up.
        std::lock_guard lock(wireMutex());
        ready = imageCache().isReady();
    }
    // Until the image is finished the cable is painted directly, so it never disappears while it
    // waits for the worker.
    if (!ready || isPaintJobPending()) {
        paintWire(clip, context, mPoints, mPointCount, colour);
        requestPaintWireJob();
        return;
    }
    if (!gScratch && mView) {
        gScratch.reset(mView->createContext(area));
        gScratchSize = area;
    }
    if (!gScratch)
        return;
    std::lock_guard lock(wireMutex());
    // The shared context may still hold another cable of the same size, whose pixels would show
    // through.
    gScratch->clearBitmap();
    imageCache().drawInto(gScratch.get(), 0, 0);
    gScratch->drawContext(context, &area, 0);
}

void KT_View_WireIn::zOrderListChanged(KT_ViewControl** list)
{
    // When this cable joins the on-top list, a cable running close to one of its ends is looked
    // for and raised above it. If this cable is not in the list, or there is no list, the
    // bookkeeping is just reset.
    const bool inserted = mView && mView->findOnTop(this) >= 0;
    if (!inserted || !list) {
        gSwapped.clear();
        return;
    }
    // Stops two cables that lie near each other's ends from raising one another forever. If A
    // raises B and that brings B here, B finds itself in gSwapped and goes no further.
    if (gRaising && std::find(gSwapped.begin(), gSwapped.end(), this) != gSwapped.end()) {
        gSwapped.clear();
        return;
    }
    KT_View_WireIn* found = nullptr;
    // The list ends at the first null entry or after kMaxOnTop entries. The search stops at the
    // first cable found, so one pass raises at most one.
    for (int i = 0; i < KT_ViewMan::kMaxOnTop && list[i] && !found; ++i) {
        auto* other = dynamic_cast<KT_View_WireIn*>(list[i]);
        if (!other || other == this || !other->mSource)
            continue;
        int count = 0;
        const vec2* points = other->getCablePoints(count);
        if (!points) {
            debugPrint(KT_LogLevel::warning, "path is NULL. can't be right");
            return;
        }
        // The first and last segments are left out, because cables naturally come close where they
        // meet at a jack. With six points, the segments 1-2, 2-3 and 3-4 are tested; with fewer
        // than four there is nothing to test.
        for (int s = 1; count > 3 && s + 1 <= count - 2 && mPointCount > 0; ++s) {
            vec2 a, b;
            offsetFromSegment(mPoints[0], points[s], points[s + 1], a);
            offsetFromSegment(mPoints[mPointCount - 1], points[s], points[s + 1], b);
            if (a.length() < kNearCable || b.length() < kNearCable) {
                found = other;
                break;
            }
        }
    }
    if (!found) {
        gSwapped.clear();
        return;
    }
    // The cable goes on the list before it is raised, since a notification during setOnTop looks
    // it up there.
    if (std::find(gSwapped.begin(), gSwapped.end(), found) == gSwapped.end()) {
        if (int(gSwapped.size()) >= KT_ViewMan::kMaxOnTop) {
            gSwapped.clear();
            debugPrint("last-swapped-list is full. will clear it and return");
            return;
        }
        gSwapped.push_back(found);
    }
    gRaising = true;
    mView->setOnTop(found, true, true);
    gRaising = false;
    gSwapped.clear();
}

// ---- Destination jack: commands and colours --------------------------------------------------

void KT_View_WireIn::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (!name)
        return;
    if (std::strcmp(name, "AmbientLightOffset") == 0 || std::strcmp(name, "Roundness") == 0
        || std::strcmp(name, "LightNShadow") == 0 || std::strcmp(name, "HighLight") == 0) {
        // The value is not read here. The property records point into gShadingProperties, and this
        // step passes the whole set on to the painters.
        setWireShading(gShadingProperties);
        return;
    }
    if (std::strcmp(name, "WireUp!") == 0) {
        if (mSourceNames.empty())
            return;
        const size_t length = value ? std::strlen(value) : 0;
        // The value is a source jack's name, of which the first five characters are skipped. With
        // the names "None", "Osc1", "Osc2" and a minimum of 0, "Wire@Osc2" matches k = 2 and sets
        // the parameter to 2. A null value or one of five characters or fewer matches nothing.
        for (int k = 0; length > 5 && k <= mValueMax - mValueMin && k < int(mSourceNames.size()); ++k) {
            if (mSourceNames[size_t(k)] != value + 5)
                continue;
            const float v = float(mValueMin + k);
            // The undo entry is added before the value is set, in the same order as in disconnect
            // and removeOrphanWires.
            if (mPorts[kWirePort].parameter)
                addParameterUndo(kWirePort);
            ParameterValueSet(kWirePort, &v);
            break;
        }
        // The boss is told even if no name matched, so cables stacked on this jack and the stored
        // sequence are brought up to date either way.
        if (KT_View_WireIn* boss = mBoss.get())
            boss->rebuildWireSequence(this);
        return;
    }
    if (std::strcmp(name, "WireColor") != 0)
        return;
    // An empty value does not recolour the cable; it asks the boss to forget the recorded colour.
    if (!value || !*value) {
        if (KT_View_WireIn* boss = mBoss.get())
            boss->notifyBossAboutWireColourRemoval(this);
        else
            debugPrint(KT_LogLevel::warning, "ALERT! %s inValue is NULL for %s", getName(), name);
        return;
    }
    mColourIndex = leadingNumber(value) % 6;
    setWireColour(wireColour(mColourIndex));
    if (getWireWeight() == kWireNatural && mSequenced)
        requestPaintWireJob();
    invalidateCable();
    // A jack without a boss looks for one or becomes it. Otherwise the colour is stored only after
    // the jack has been sequenced: reSequenceWires applies recorded colours before it sets
    // mSequenced, so the first pass does not write them back.
    if (!mBoss)
        claimBoss();
    else if (mSequenced)
        mBoss->storeWireColour(this);
}

void KT_View_WireIn::nextWireColour()
{
    mColourIndex = nextColourNumber();
    KT_Colour* colour = wireColour(mColourIndex);
    // Before the first sequencing, a colour already recorded for this id wins over the next one in
    // turn.
    if (!mSequenced && mColourMap && mColourMap->has(mWireId)) {
        mColourIndex = leadingNumber(mColourMap->get(mWireId).c_str()) % 6;
        colour = wireColour(mColourIndex);
    }
    // With a source, both ends are coloured, and the change goes through setProperty so that the
    // boss records it. Without one, only this jack changes.
    if (KT_View_WireOut* source = mSource.get()) {
        source->setWireColour(colour);
        setProperty("WireColor", 0, std::to_string(mColourIndex).c_str());
    } else {
        setWireColour(colour);
    }
}

// ---- Messages ---------------------------------------------------------------------------------

void KT_View_WireIn::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    KT_ViewControl::receiveMessage(sender, message, value, data);
    switch (message) {
    case kMessageViewInitialized:
        onViewInitialized();
        break;
    case kMessageCountWires:
        // With 99 each destination jack counts itself; with another value only those plugged into
        // the sending source do. The data is the running counter.
        if (data && (value == 99 || (sender && sender == static_cast<KT_Object*>(mSource.get()))))
            ++*static_cast<int32_t*>(data);
        break;
    case kMessageClaimWireBoss:
        if (data && (mPorts[kSequencePort].parameter || mPorts[kColourPort].parameter)) {
            auto* field = static_cast<KT_ControlRef<KT_View_WireIn>*>(data);
            // A boss answers by entering itself in the sender's field. The first to answer keeps
            // the place, and a later one only logs a warning.
            if (!*field)
                field->reset(this);
            else
                debugPrint(KT_LogLevel::warning, "ALERT: Multiple Wirebosses!");
        }
        break;
    case kMessageRegisterWire:
        if (auto* boss = dynamic_cast<KT_View_WireIn*>(sender); boss && data)
            registerWith(boss, static_cast<std::vector<WireEntry>*>(data));
        break;
    case kMessageWireSourceMoved:
        if (sender && sender == static_cast<KT_Object*>(mSource.get())) {
            // No data means the source is gone, so the cable is unplugged. Otherwise the data is
            // the name of the new source, in the form "WireUp!" expects.
            if (!data) {
                disconnect(true);
            } else {
                setProperty("WireUp!", 0, static_cast<const char*>(data));
                // mSource is read again because "WireUp!" may have replaced it; the new source
                // takes on this cable's colour.
                if (KT_View_WireOut* source = mSource.get())
                    source->setWireColour(wireColour(mColourIndex));
            }
        }
        break;
    case kMessageWirePlugMoved:
        handlePlugMoved(dynamic_cast<KT_View_WireIn*>(sender), static_cast<KT_View_WireIn*>(data));
        break;
    case kMessagePreferencesChanged:
        readPreferences(true);
        break;
    case kMessageWindowDetached:
        killWirePaintWorker();
        gScratch.reset(); // the next window may have another scale
        break;
    default:
        break;
    }
}

void KT_View_WireIn::disconnect(bool withUndo)
{
    // Drops the links first, then sends 0 as the unconnected value, and last has the boss remove
    // the recorded colour.
    setSource(nullptr);
    mChainedFrom.reset();
    if (withUndo && mPorts[kWirePort].parameter)
        addParameterUndo(kWirePort);
    const float zero = 0;
    ParameterValueSet(kWirePort, &zero);
    setProperty("WireColor", 0, nullptr);
}

void KT_View_WireIn::handlePlugMoved(KT_View_WireIn* sender, KT_View_WireIn* target)
{
    if (!sender)
        return;
    // The sender is the jack whose plug moved, the target the jack it went to, or null if it was
    // pulled out. A cable stacked on the sender follows to the target and takes over its source.
    // If there is no target, or the target has no source, the cable is unplugged.
    if (mChainedFrom.get() == sender) {
        if (target) {
            debugPrint("from %s", sender->getName());
            mChainedFrom.reset(target);
            debugPrint("to %s", target->getName());
            if (target->mValue != mValue)
                debugPrint(KT_LogLevel::warning, "Proxy error!?! %s %d <-> %s %d", getName(), mValue, target->getName(), target->mValue);
            if (KT_View_WireOut* source = target->mSource.get()) {
                setSource(source);
                setProperty("WireUp!", 0, source->getName());
                return;
            }
        }
        disconnect(true);
    } else if (target == this) {
        // The jack that received the plug takes over the sender's place in the stack, so its cable
        // starts where the sender's did.
        mChainedFrom.reset(sender->mChainedFrom.get());
        if (KT_View_WireIn* from = mChainedFrom.get(); from && from->mValue != mValue)
            debugPrint(KT_LogLevel::warning, "Proxy error? %s %d <-> %s %d", getName(), mValue, from->getName(), from->mValue);
        updateCable(true);
        invalidateCable();
    }
}

void KT_View_WireIn::onViewInitialized()
{
    if (!mSequenceText.empty()) {
        // Count every input jack, then register them all (this one first).
        int32_t count = 1;
        sendMessage(0, kMessageCountWires, 99, &count);
        mWireList.assign(size_t(count), WireEntry {});
        // The boss registers itself directly, apart from the message to the others, which is also
        // why the count started at 1. Ids have to be handed out before the colour map can be asked
        // and the sequence read.
        receiveMessage(this, kMessageRegisterWire, count, &mWireList);
        sendMessage(0, kMessageRegisterWire, count, &mWireList);
    }
    // A jack the boss has sequenced already keeps the colour the boss recorded for it.
    const WireColourMap* map = mColourMap ? mColourMap.get() : mSequenced && mBoss ? mBoss->mColourMap.get() : nullptr;
    if (map && map->has(mWireId)) {
        // A recorded colour goes through setProperty like a user's choice. The colour picked
        // otherwise is only set on this jack and not reported to the boss here.
        setProperty("WireColor", 0, map->get(mWireId).c_str());
    } else {
        mColourIndex = nextColourNumber();
        if (KT_Colour* c = wireColour(mColourIndex))
            setWireColour(c);
    }
    readPreferences(false);
    if (getWireWeight() == kWireNatural && mSequenced) {
        requestPaintWireJob();
        invalidateCable();
    }
    // When the value arrived, the source jack may not have existed yet, so the lookup is made once
    // more. If it succeeds, the steps that setParameterValue left undone follow here.
    if (mSourceMissing && !mSourceNames.empty()) {
        const int k = mValue - mValueMin;
        const std::string name
            = "Wire@" + (k >= 0 && k < int(mSourceNames.size()) ? mSourceNames[size_t(k)] : std::string());
        KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
        auto* found = dynamic_cast<KT_View_WireOut*>(root ? KT_GuiObject::findByName(root, name.c_str()) : nullptr);
        if (found) {
            mSourceMissing = false;
            setSource(found);
            updateCable(true);
            invalidateCable();
            if (mValue != 0)
                setOnTop(true);
            else if (mView)
                mView->removeOnTop(this);
        } else {
            debugPrint("oopsie, still no Wiresource: %s - %s", getName(), name.c_str());
        }
    }
    // Returns at once on a jack without sequence text, so only a boss goes on to apply the
    // stacking.
    reSequenceWires();
}

void KT_View_WireIn::registerWith(KT_View_WireIn* boss, std::vector<WireEntry>* list)
{
    mBoss.reset(boss);
    // The id is a hash of the parameter's and module's names, not of an address, so stored text
    // still finds its jacks after a reload. With no module, "AB" gives 65 * 37 + 66 = 2471, which
    // writeId turns into "RD0". The signed char cast gives the same hash on platforms where char
    // is unsigned.
    uint32_t h = 0;
    if (const KT_parameter* p = mPorts[kWirePort].parameter) {
        for (const char* c = p->longName; *c; ++c)
            h = h * 37 + uint32_t(int32_t(static_cast<signed char>(*c)));
        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        if (const KT_ModuleInfo* module = vi ? vi->getModuleInfo(p->moduleIndex) : nullptr)
            for (const char* c = module->displayName; *c && c < module->displayName + sizeof module->displayName; ++c)
                h = h * 37 + uint32_t(int32_t(static_cast<signed char>(*c)));
    }
    // If a live jack already has the id, the next hash value is tried until one is free. Of two
    // clashing jacks the one registered first keeps the plain id, so those ids depend on the order
    // of registration.
    for (bool clash = true; clash; ++h) {
        writeId(h, mWireId);
        clash = false;
        for (const WireEntry& e : *list)
            if (e.id[0] && e.jack && std::strcmp(e.id, mWireId) == 0) {
                clash = true;
                break;
            }
        if (!clash)
            break;
    }
    // A slot whose jack has gone counts as free and is reused, id included.
    for (WireEntry& e : *list)
        if (!e.id[0] || !e.jack) {
            std::memcpy(e.id, mWireId, sizeof mWireId);
            e.jack.reset(this);
            return;
        }
    // A jack made after the count (a clone in the UI editor): the list grows.
    WireEntry entry;
    std::memcpy(entry.id, mWireId, sizeof mWireId);
    entry.jack.reset(this);
    list->push_back(entry);
}

void KT_View_WireIn::claimBoss()
{
    debugPrint("no wire boss found!!!");
    // Another jack may already be boss; it then enters itself in mBoss, and this jack does not set
    // itself up as a second one.
    sendMessage(0, kMessageClaimWireBoss, 0, &mBoss);
    if (mBoss) {
        debugPrint(KT_LogLevel::warning, "ALERT! Wireboss was not propagated!");
        return;
    }
    debugPrint("nope, none here");
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    bool sequence = false, colours = false;
    for (int i = 0; vi && i < vi->getNumParameters(); ++i) {
        const KT_parameter* p = vi->getParamInfo(i, false);
        if (!p)
            continue;
        // With no boss around, this jack connects the two text parameters to its own ports by
        // name, which makes it the boss.
        if (std::strcmp(p->longName, "WireSequence") == 0) {
            connectParameterPort(kSequencePort, const_cast<KT_parameter*>(p));
            sequence = true;
        } else if (std::strcmp(p->longName, "WireColorMap") == 0) {
            connectParameterPort(kColourPort, const_cast<KT_parameter*>(p));
            colours = true;
        }
    }
    if (!sequence || !colours) {
        debugPrint(KT_LogLevel::warning, "can't find wire parameters...");
        return;
    }
    // Runs the normal start-up on the new boss: the jacks are counted and registered, and then the
    // sequence text is applied.
    receiveMessage(this, kMessageViewInitialized, 0, nullptr);
    sendMessage(0, kMessageClaimWireBoss, 0, &mBoss);
    if (mBoss)
        debugPrint("You, %s Wireboss is %s", getName(), mBoss->getName());
    else
        debugPrint("still no boss :-(");
}

// ---- The boss ---------------------------------------------------------------------------------

KT_View_WireIn* KT_View_WireIn::findWire(const char* id) const
{
    if (!id)
        return nullptr;
    // Entries of jacks that have gone are passed over. Live entries have different ids, as
    // registerWith sees to it, so the first match is the only one.
    for (const WireEntry& e : mWireList)
        if (e.id[0] && e.jack && std::strcmp(e.id, id) == 0)
            return e.jack.get();
    return nullptr;
}

bool KT_View_WireIn::storeText(std::vector<char>& buffer, const std::string& text, const char* what)
{
    if (buffer.empty())
        return false;
    // One byte is kept for the terminator, so 128 bytes take at most 127 characters. A text that
    // is too long leaves the buffer untouched, and the callers then do not send it.
    if (text.size() + 1 > buffer.size()) {
        debugPrint("%s text of %d characters does not fit its %d bytes: not sent", what, int(text.size()),
            int(buffer.size()));
        return false;
    }
    std::fill(buffer.begin(), buffer.end(), 0);
    std::memcpy(buffer.data(), text.data(), text.size());
    return true;
}

void KT_View_WireIn::sendText(int port, const std::vector<char>& buffer)
{
    if (!buffer.empty())
        ParameterValueSet(port, buffer.data());
}

void KT_View_WireIn::rebuildWireSequence(KT_View_WireIn* changed)
{
    // Cables stacked on the changed jack have to follow it to its new source. As it is both sender
    // and target, handlePlugMoved keeps the link and copies the source, or unplugs the cable if
    // there is none. The "WireUp!" this sets off comes back here for that cable, so the change
    // climbs the stack one level at a time.
    for (size_t i = 0; i < mWireList.size(); ++i) {
        KT_View_WireIn* p = mWireList[i].jack.get();
        if (p && p != changed && p->mChainedFrom.get() == changed && changed)
            p->receiveMessage(changed, kMessageWirePlugMoved, 0, changed);
    }
    if (mWireList.empty() || mSequenceText.empty())
        return;
    std::string sequence;
    for (const WireEntry& e : mWireList) {
        KT_View_WireIn* q = e.jack.get();
        if (!e.id[0] || !q || !q->mChainedFrom)
            continue;
        // Each stacked cable adds its own id and the id below it, as in "C10>RD0:". A cable that
        // starts at its source is left out, since its parameter already describes it.
        sequence += std::string(q->mWireId) + ">" + q->mChainedFrom->mWireId + ":";
        if (mColourMap)
            mColourMap->set(q->mWireId, std::to_string(q->mColourIndex));
    }
    debugPrint("%s", sequence.c_str());
    // The new sequence is put in its buffer before the colours are sent, because colour text
    // coming back can trigger a re-sequencing that reads this buffer. If the sequence does not
    // fit, the colours are still sent.
    const bool sequenceFits = storeText(mSequenceText, sequence, "wire sequence");
    if (mColourMap && storeText(mColourText, mColourMap->toString(), "wire colour"))
        sendText(kColourPort, mColourText);
    if (sequenceFits)
        sendText(kSequencePort, mSequenceText);
}

void KT_View_WireIn::storeWireColour(KT_View_WireIn* changed)
{
    if (!mColourMap || !changed)
        return;
    for (const WireEntry& e : mWireList) {
        KT_View_WireIn* p = e.jack.get();
        if (!p || p == changed || p->mChainedFrom.get() != changed)
            continue;
        mColourMap->set(p->mWireId, std::to_string(changed->mColourIndex));
        p->mColourIndex = colourCounter % 6;
        if (KT_Colour* c = wireColour(p->mColourIndex))
            p->setWireColour(c);
    }
    mColourMap->set(changed->mWireId, std::to_string(changed->mColourIndex));
    if (storeText(mColourText, mColourMap->toString(), "wire colour"))
        sendText(kColourPort, mColourText);
}

void KT_View_WireIn::notifyBossAboutWireColourRemoval(KT_View_WireIn* changed)
{
    debugPrint("KT_View_WireIn::notifyBossAboutWireColourRemoval");
    if (!mColourMap || !changed)
        return;
    // Only the colour entry is removed; the stacking in the sequence text stays as it is.
    mColourMap->remove(changed->mWireId);
    if (storeText(mColourText, mColourMap->toString(), "wire colour"))
        sendText(kColourPort, mColourText);
}

void KT_View_WireIn::reSequenceWires()
{
    if (mSequenceText.empty())
        return;
    // Copies: re-sequencing sends the colour text, which comes straight back into the map.
    const std::vector<WireEntry> list = mWireList;
    for (const WireEntry& e : list) {
        KT_View_WireIn* j = e.jack.get();
        if (!e.id[0] || !j)
            continue;
        if (mColourMap && mColourMap->has(j->mWireId))
            j->setProperty("WireColor", 0, std::to_string(leadingNumber(mColourMap->get(j->mWireId).c_str())).c_str());
        // Set only after the recorded colour has been applied; see the check in setProperty.
        j->mSequenced = true;
        // The text lists only links that exist, so the old ones are all undone before it is read.
        // The cable is invalidated both before and after, as its path moves from the jack below to
        // the source.
        if (j->mChainedFrom) {
            j->invalidateCable();
            j->mChainedFrom.reset();
            j->updateCable(true);
            if (getWireWeight() == kWireNatural && mSequenced)
                j->requestPaintWireJob();
            j->invalidateCable();
        }
    }
    const size_t length = strnlen(mSequenceText.data(), mSequenceText.size());
    // The work copy has a fixed size, so a longer text is refused. The links were already dropped
    // above, so the cables are then left unstacked.
    if (length > size_t(kMaxSequenceLength)) {
        debugPrint("KT_View_WireIn::reSequenceWires exceeds max length of 10kB");
        return;
    }
    char work[kMaxSequenceLength + 1];
    std::memcpy(work, mSequenceText.data(), length);
    work[length] = 0;
    bool second = false;
    KT_View_WireIn* p = nullptr;
    size_t start = 0;
    // Both separators end an id. In "C10>RD0:" the '>' finishes the upper cable p and the ':' the
    // lower one q. Characters after the last separator are ignored.
    for (size_t i = 0; i < length; ++i) {
        if (work[i] != ':' && work[i] != '>')
            continue;
        const std::string token(work + start, i - start);
        if (!second) {
            p = findWire(token.c_str());
        } else if (KT_View_WireIn* q = findWire(token.c_str());
                   p && q && p->mValue == q->mValue && !stacksOnto(q, p)) {
            p->mChainedFrom.reset(q);
            p->updateCable(true);
            p->invalidateCable();
            if (getWireWeight() == kWireNatural && p->mSequenced)
                p->requestPaintWireJob();
        }
        second = work[i] == '>';
        start = i + 1;
    }
    for (const WireEntry& e : list) {
        KT_View_WireIn* j = e.jack.get();
        // A jack without a recorded colour reports its present one. As it is sequenced by now,
        // setProperty passes the colour on to be stored.
        if (e.id[0] && j && mColourMap && !mColourMap->has(j->mWireId))
            j->setProperty("WireColor", 0, std::to_string(j->mColourIndex).c_str());
    }
}

void KT_View_WireIn::removeOrphanWires()
{
    // Here the map serves as a plain table from a cable's id to the id of the one below it.
    WireColourMap chains(500);
    for (const WireEntry& e : mWireList)
        if (KT_View_WireIn* j = e.jack.get(); e.id[0] && j && j->mChainedFrom)
            chains.set(j->mWireId, j->mChainedFrom->mWireId);
    for (const WireEntry& e : mWireList) {
        KT_View_WireIn* root = e.jack.get();
        if (!e.id[0] || !root || !root->mSource || root->mChainedFrom)
            continue;
        // Starting from each cable plugged straight into a source, the links that lead to it are
        // removed level by level. With B on A, C on B and E on D, where only A has a source, B and
        // C are removed and E is left over as an orphan.
        std::vector<std::string> pending { root->mWireId };
        while (!pending.empty()) {
            const std::string id = pending.back();
            pending.pop_back();
            // Several cables may be stacked on one jack, so the search repeats until no link to it
            // is left.
            while (chains.hasValue(id)) {
                const std::string key = chains.findKeyForValue(id);
                chains.remove(key);
                pending.push_back(key);
            }
        }
    }
    const std::vector<std::string> orphans = chains.getKeys();
    if (orphans.empty())
        return;
    debugPrint("orphan wires:\n");
    for (const std::string& id : orphans) {
        debugPrint("will remove orphan wire: %s\n", id.c_str());
        KT_View_WireIn* j = findWire(id.c_str());
        if (!j)
            continue;
        // Every removal joins the open undo group: one step for the whole pass.
        if (j->mPorts[kWirePort].parameter)
            j->addParameterUndo(kWirePort);
        const float zero = 0;
        j->ParameterValueSet(kWirePort, &zero);
        j->setProperty("WireColor", 0, nullptr);
    }
}

void KT_View_WireIn::timer()
{
    if (mResequencePending) {
        reSequenceWires();
        // Cleared after the work, not before: re-sequencing can send the colour text, which comes
        // back and sets the flag again. Clearing it first would start the same work on the next
        // tick.
        mResequencePending = false;
    }
    if (getWireWeight() != kWireNatural)
        return;
    // A sequenced, visible cable that has no finished image and no job under way is only
    // invalidated here. The redraw that follows asks for the job in drawOnTop.
    for (const WireEntry& e : mWireList) {
        KT_View_WireIn* j = e.jack.get();
        if (!e.id[0] || !j || !j->visibleWithSource() || !j->mSequenced || j->mBeingDragged
            || j->isPaintJobPending())
            continue;
        bool ready;
        {
            std::lock_guard lock(j->wireMutex());
            ready = j->imageCache().isReady();
        }
        if (!ready && mView) {
            KT_Rect r;
            j->getBounds(r);
            mView->invalidateRect(r);
        }
    }
}
