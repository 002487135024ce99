/*
 * Builds a tree of folders and images from property lines, composes it on each draw and writes it
 * back. A Folder or Image line makes an element; the first becomes the root, later ones wait in
 * mPending until a Parent line links them, and mCurrent receives the lines that follow. Drawing
 * readies the folder buffers for size and scale, then paints down from the root, each folder
 * collecting its children before compositing into its parent. The root has no target, so the stack
 * draws the root's buffer itself.
 */
#include "KT_View_StackGraphic.h"

#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_Shape.h"
#include "KT_SoftwareContext.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int sElementCounter = 0;

// Pre-order over root and its sub-tree (not root's siblings) by the links alone: deep trees and long
// sibling lists nest no calls.
template <typename Visit> void forEachPreOrder(KT_Tree* root, Visit visit)
{
    // For root R with children A and B, and A1 inside A, the order is R, A, A1, B. Links are read
    // after the visit, so a visit must not unlink or delete its node.
    for (KT_Tree* node = root; node;) {
        visit(node);
        if (node->firstChild) {
            node = node->firstChild;
            continue;
        }
        // Testing for root first keeps the climb from following root's own next.
        while (node != root && !node->next)
            node = node->parent;
        if (node == root)
            return;
        node = node->next;
    }
}

const KT_View_Property::ItemName* blendModeItems()
{
    return reinterpret_cast<const KT_View_Property::ItemName*>(kBlendModeNames);
}

bool isOwnRecord(const char* name)
{
    // Keep these names equal to the records of KT_View_StackElement::getProperties; an image with
    // a graphic does not apply any other name to itself.
    return std::strcmp(name, "Opacity") == 0 || std::strcmp(name, "Blendmode") == 0 || std::strcmp(name, "Name") == 0;
}

// A graphic's reader also takes its size and scaling by these names; an element's lines never set them.
bool isGraphicSizeLine(const char* name)
{
    return std::strcmp(name, "width") == 0 || std::strcmp(name, "height") == 0 || std::strcmp(name, "scalable") == 0;
}

} // namespace

// Elements ---------------------------------------------------------------------------------------------

KT_View_StackElement::KT_View_StackElement()
{
    std::snprintf(mName, sizeof mName, "Element %d", ++sElementCounter);
}

KT_View_StackElement* KT_View_StackElement::nextElement() const
{
    return dynamic_cast<KT_View_StackElement*>(next);
}

KT_View_StackElement* KT_View_StackElement::firstChildElement() const
{
    return dynamic_cast<KT_View_StackElement*>(firstChild);
}

KT_View_StackElement* KT_View_StackElement::parentElement() const
{
    return dynamic_cast<KT_View_StackElement*>(parent);
}

void KT_View_StackElement::setSelected(bool selected)
{
    if (selected && !allowsNestedSelection()) {
        for (KT_View_StackElement* up = parentElement(); up; up = up->parentElement())
            up->mSelected = false;
        // The first child is enough, since deselectAll goes on to its following siblings. Flags
        // are written directly, so the listener is told once, not per node.
        if (KT_View_StackElement* child = firstChildElement())
            child->deselectAll();
    }
    mSelected = selected;
    notifyChanged();
}

void KT_View_StackElement::deselectAll()
{
    for (KT_View_StackElement* e = this; e; e = e->nextElement())
        forEachPreOrder(e, [](KT_Tree* node) {
            if (auto* element = dynamic_cast<KT_View_StackElement*>(node))
                element->mSelected = false;
        });
}

void KT_View_StackElement::setHidden(bool hidden)
{
    mHidden = hidden;
    notifyChanged();
}

void KT_View_StackElement::notifyChanged()
{
    if (mListener)
        mListener->nodeChanged();
}

void KT_View_StackElement::setName(const char* name)
{
    std::snprintf(mName, sizeof mName, "%s", name ? name : "");
}

void KT_View_StackElement::moveBy(float dx, float dy)
{
    mBounds.x += dx;
    mBounds.y += dy;
    notifyChanged();
}

void KT_View_StackElement::resizeBy(float dw, float dh)
{
    mBounds.w = std::max(mBounds.w + dw, 1.0f);
    mBounds.h = std::max(mBounds.h + dh, 1.0f);
    notifyChanged();
}

void KT_View_StackElement::paint(KT_Context* target, float value)
{
    // The next sibling paints before the element itself: the last of the list is the bottom layer.
    KT_Tree* last = this;
    // Called on A in a list A, B, C this paints C, B, A; called on B it leaves A out.
    while (last->next)
        last = last->next;
    for (KT_Tree* node = last;; node = node->prev) {
        if (auto* element = dynamic_cast<KT_View_StackElement*>(node))
            element->paintSelf(target, value);
        if (node == this || !node->prev)
            break;
    }
}

int KT_View_StackElement::getProperties(KT_View_Property* records, int capacity)
{
    if (!records || capacity < 3)
        return 0;
    records[0] = KT_Shape::floatProperty("Opacity", &mOpacity, 0, 100, 100, 1);
    records[1] = KT_View_Property::make("Blendmode", KT_View_Property::kInt, &mBlendMode, 1, 12, 1, blendModeItems());
    records[2] = KT_View_Property::make("Name", KT_View_Property::kText, mName, 0, 0, 0);
    records[2].capacity = kNameSize;
    return 3;
}

void KT_View_StackElement::applyProperty(const char* name, const char* value)
{
    KT_View_Property::setFromString(this, name, value);
}

void KT_View_StackElement::writeCommonLines(std::FILE* file, KT_View_StackGraphic* stack, int id, const char* kind,
    const char* value)
{
    const char* stackName = stack->getName();
    // setProperty needs this order: the kind line makes the element, and later lines with the same
    // id apply to it.
    std::fprintf(file, "\n%s %s='%s' name='%s' id='%d' value='%s'", "GR_PROPERTY", "graphic", stackName, kind, id,
        value);
    // The root has no Parent line. Pre-order writing puts a parent's Name before its children's
    // lines, so the reader can find the parent by name.
    if (KT_View_StackElement* up = parentElement())
        std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='Parent' id='%d' value='%s'", stackName, id, up->getName());
    std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='Bounds' id='%d' value='%s %s %s %s'", stackName, id,
        KT_STD::DecimalText(mBounds.x, 2).c_str(), KT_STD::DecimalText(mBounds.y, 2).c_str(),
        KT_STD::DecimalText(mBounds.w, 2).c_str(), KT_STD::DecimalText(mBounds.h, 2).c_str());
    KT_View_Property::outputProperties(file, this, "GR_PROPERTY", "graphic", stackName, id);
}

// Folders -----------------------------------------------------------------------------------------------

KT_View_StackFolder::KT_View_StackFolder() = default;
KT_View_StackFolder::~KT_View_StackFolder() = default;

void KT_View_StackFolder::prepare(KT_ViewMan* viewMan, const KT_Rect& rect)
{
    const float scale = viewMan ? viewMan->getGuiScale() : 1.0f;
    // 33.5 points at scale 1.5 are 50.25 pixels, cut to 50. Zero, negative and NaN sizes give 0,
    // and the cap keeps the conversion to int in range.
    auto pixels = [scale](float points) {
        const float p = points * scale;
        return p > 0 ? int(std::min(p, 16384.0f)) : 0;
    };
    const int width = pixels(rect.w);
    const int height = pixels(rect.h);
    if (!mBuffer)
        mBuffer.reset(viewMan ? viewMan->createContext(rect) : new KT_SoftwareContext(width, height));
    mBuffer->setSize(width, height);
    mBuffer->setScale(scale, float(width), float(height));
    mBuffer->clearBitmap();
    // Overwrites what a Bounds line set: a prepared folder covers the whole stack.
    mBounds = { 0, 0, rect.w, rect.h };
}

void KT_View_StackFolder::paintSelf(KT_Context* target, float value)
{
    if (mHidden || !mBuffer)
        return;
    // The buffer is kept between draws; without clearing, the last picture would show through
    // transparent layers.
    mBuffer->clearBitmap();
    const bool log = KT_Shape::diagnostics();
    if (log && parent) {
        const vec2 origin = mBuffer->getOrigin();
        debugPrint("KT_View_StackFolder %s red %d %d", mName, mBuffer->getWidth(), mBuffer->getHeight());
        debugPrint("paintScreen offsetToNativeX %f %f", 0.0, 0.0);
        debugPrint("paintScreen originX %f %f", double(origin.x), double(origin.y));
    }
    // Children paint into this buffer, so their blend modes act only within the folder. Each
    // folder level nests one more call of paint.
    if (KT_View_StackElement* child = firstChildElement())
        child->paint(mBuffer.get(), value);
    // The root stops here with its buffer filled, so its own opacity and blend mode have no
    // effect.
    if (!target)
        return;
    if (log) {
        debugPrint("KT_View_StackFolder %s paints", mName);
        debugPrint("%s: %f %f %f %f", "bounds", double(mBounds.x), double(mBounds.y), double(mBounds.w),
            double(mBounds.h));
    }
    // Fading the finished buffer fades the folder as one picture: 50 gives the factor 0.5. The
    // change to the buffer lasts until the next draw clears it.
    if (mOpacity != 100)
        mBuffer->fadeBitmap(mOpacity / 100);
    // Bounds are points; the target's bitmap counts pixels.
    const float s = target->getScale();
    const KT_Rect at { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s };
    mBuffer->drawContext(target, &at, mBlendMode);
}

void KT_View_StackFolder::writeSetup(std::FILE* file, KT_View_StackGraphic* stack, int id)
{
    writeCommonLines(file, stack, id, "Folder", mName);
}

// Image elements -----------------------------------------------------------------------------------------

int KT_View_StackImage::getProperties(KT_View_Property* records, int capacity)
{
    // With a capacity of 10 the element fills places 0 to 2 and the graphic gets the other 7; 0
    // means there was no room for either.
    const int own = KT_View_StackElement::getProperties(records, capacity);
    if (own == 0 || !mGraphic)
        return own;
    return own + mGraphic->getProperties(records + own, capacity - own);
}

void KT_View_StackImage::applyProperty(const char* name, const char* value)
{
    if (!name || !value)
        return;
    // Own names come first, so a Name line renames the element, not the graphic. The graphic is no
    // copy: other lines change it wherever it is drawn.
    if (isOwnRecord(name) || !mGraphic)
        KT_View_StackElement::applyProperty(name, value);
    else if (!isGraphicSizeLine(name))
        // Through the graphic's own reader, which knows records that share a name (a filter's Hue).
        mGraphic->setProperty(name, 0, value);
}

void KT_View_StackImage::writeSetup(std::FILE* file, KT_View_StackGraphic* stack, int id)
{
    // The reader finds the graphic by this name; the Name line then restores a renamed element's own.
    writeCommonLines(file, stack, id, "Image", mGraphic ? mGraphic->getName() : mName);
}

void KT_View_StackImage::setGraphic(KT_Graphic* graphic, const KT_Rect* rect)
{
    mGraphic = graphic;
    if (!graphic)
        return;
    // In a 200 by 100 area a 50 by 20 graphic lands at x 75, y 40. Without a rectangle the bounds
    // stay for a Bounds line to set.
    if (rect) {
        const float w = graphic->getWidth();
        const float h = graphic->getHeight();
        mBounds = { rect->w / 2 - w / 2, rect->h / 2 - h / 2, w, h };
    }
    setName(graphic->getName());
}

void KT_View_StackImage::paintSelf(KT_Context* target, float value)
{
    if (mHidden || !mGraphic || !target)
        return;
    // The folder's layers share this context, so each image sets its mode before drawing; the one
    // set by the layer before may still be there.
    target->setBlendMode(mBlendMode);
    const float opacity = mOpacity / 100;
    if (auto* shape = dynamic_cast<KT_Shape*>(mGraphic))
        shape->draw(target, mBounds, nullptr, nullptr, value, 0, opacity);
    else
        mGraphic->drawFrame(target, mBounds, 0, 0, value, 0, opacity);
}

// The stack graphic ---------------------------------------------------------------------------------------

KT_View_StackGraphic::KT_View_StackGraphic(KT_IViewServices* viewMan, int pathIndex)
    : KT_Graphic(viewMan, pathIndex)
{
    mGraphicClass = kClassStack;
    mPathIndex = 8;
    char name[32];
    KT_ViewMan* editor = editorViewMan();
    // With Stack 1 and Stack 2 taken the name becomes Stack 3; without an editor the first name is
    // used unchecked.
    for (int n = 1;; ++n) {
        std::snprintf(name, sizeof name, "Stack %d", n);
        if (!editor || !editor->findGraphicInTheme(name))
            break;
    }
    KT_Graphic::setName(name);
}

KT_View_StackGraphic::~KT_View_StackGraphic()
{
    delete mRoot;
}

KT_ViewMan* KT_View_StackGraphic::editorViewMan() const
{
    // Null when the services are not a KT_ViewMan: the scale is then 1 and Image lines are
    // refused.
    return dynamic_cast<KT_ViewMan*>(mViewMan);
}

void KT_View_StackGraphic::drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float, float)
{
    paint(context, rect, value);
}

void KT_View_StackGraphic::draw(KT_Context* context, const KT_Rect& rect, float value)
{
    paint(context, rect, value);
}

void KT_View_StackGraphic::paint(KT_Context* context, const KT_Rect& rect, float value)
{
    if (!context)
        return;
    if (!mRoot) {
        // Once per stack, then only while the shapes' diagnostics are on: painting must not fill the log.
        if (!mLoggedEmpty || KT_Shape::diagnostics())
            debugPrint("trying to paint an empty paintWorkbench");
        mLoggedEmpty = true;
        return;
    }
    // Must stay before prepare: a nested call may bring another size, and preparing would resize
    // and clear buffers the outer call is painting into.
    if (mPainting)
        return; // the stack holds itself through other stacks
    KT_ViewMan* editor = editorViewMan();
    const float scale = editor ? editor->getGuiScale() : 1.0f;
    // Moving rect keeps the buffers; going from 100 by 50 to 200 by 50 prepares every folder
    // again.
    if (!isPrepared() || mPrepared.w != rect.w || mPrepared.h != rect.h || mPreparedScale != scale)
        prepare(rect);
    mPainting = true;
    mRoot->paint(nullptr, value);
    mPainting = false;
    // paintSelf returns early for a hidden root, so its buffer may still hold an earlier picture.
    auto* root = dynamic_cast<KT_View_StackFolder*>(mRoot);
    if (!root || root->isHidden() || !root->getBuffer())
        return;
    const float s = context->getScale();
    const KT_Rect at { rect.x * s, rect.y * s, rect.w * s, rect.h * s };
    root->getBuffer()->drawContext(context, &at, 0);
}

void KT_View_StackGraphic::prepare(const KT_Rect& rect)
{
    KT_ViewMan* editor = editorViewMan();
    mPrepared = { 0, 0, rect.w, rect.h };
    mPreparedScale = editor ? editor->getGuiScale() : 1.0f;
    forEachPreOrder(mRoot, [&](KT_Tree* node) {
        if (auto* element = dynamic_cast<KT_View_StackElement*>(node))
            element->prepare(editor, rect);
    });
}

void KT_View_StackGraphic::writeSetupSecondPass(std::FILE* file)
{
    if (!file || !mRoot)
        return;
    // Ids start at 1 because setProperty takes 0 as the stack's own lines. They follow the present
    // tree order, not the ids read earlier.
    int id = 0;
    forEachPreOrder(mRoot, [&](KT_Tree* node) {
        if (auto* element = dynamic_cast<KT_View_StackElement*>(node))
            element->writeSetup(file, this, ++id);
    });
}

void KT_View_StackGraphic::setProperty(const char* name, int id, const char* value)
{
    // Element lines carry element values (an image's Hue): only the stack's own lines reach its records.
    if (id == 0) {
        KT_Graphic::setProperty(name, id, value);
        return;
    }
    if (!name || !value)
        return;
    if (id != mCreationId && (std::strcmp(name, "Folder") == 0 || std::strcmp(name, "Image") == 0)) {
        makeElement(name, id, value);
        return;
    }
    if (!mCurrent) {
        debugPrint(KT_LogLevel::warning, "ALERT, starting properties without object created");
        return;
    }
    // A refused element leaves mCurrent unchanged. With element 3 current and Image 4 refused, the
    // Bounds line with id 4 ends here and does not alter element 3.
    if (id != mCurrent->getCreateId()) {
        debugPrint("creating->createID %d != inID %d", mCurrent->getCreateId(), id);
        return;
    }
    if (std::strcmp(name, "Parent") == 0) {
        placeCurrent(value);
    } else if (std::strcmp(name, "Bounds") == 0) {
        float x = 0, y = 0, w = 0, h = 0;
        bool read = true;
        size_t at = 0;
        // Each number starts where the one before ended. After a length of 0 the rest are not
        // tried, and the element keeps its old bounds.
        for (float* number : { &x, &y, &w, &h }) {
            const size_t length = read ? KT_STD::readDecimal(std::string_view(value).substr(at), *number) : 0;
            read = length > 0;
            at += length;
        }
        debugPrint("%s: %f %f %f %f", value, double(x), double(y), double(w), double(h));
        if (read && std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h))
            mCurrent->setBounds({ x, y, w, h });
        else
            debugPrint(KT_LogLevel::warning, "ALERT! Stack Element %s: Bounds '%s' are not four numbers", mCurrent->getName(), value);
    } else {
        mCurrent->applyProperty(name, value);
    }
}

void KT_View_StackGraphic::makeElement(const char* kind, int id, const char* value)
{
    // mPending holds one element, and resetting it would delete one still unplaced. After a
    // missing or refused Parent line, further Folder and Image lines are therefore refused too.
    // The root needs no parent.
    if (mCurrent && mCurrent != mRoot && !mCurrent->parent) {
        debugPrint(KT_LogLevel::warning, "ALERT! Stack Element %s has no Parent", mCurrent->getName());
        return;
    }
    if (countElements() >= kMaxElements) {
        debugPrint(KT_LogLevel::warning, "ALERT! Stack %s holds %d elements: %s %s refused", getName(), kMaxElements, kind, value);
        return;
    }
    const bool image = std::strcmp(kind, "Image") == 0;
    KT_Graphic* graphic = nullptr;
    if (image) {
        if (!mRoot) {
            debugPrint(KT_LogLevel::warning, "ALERT! Stack %s must begin with a Folder: Image %s refused", getName(), value);
            return;
        }
        KT_ViewMan* editor = editorViewMan();
        graphic = editor ? editor->findGraphicInTheme(value) : nullptr;
        // Catches a stack that names itself directly; a loop through other stacks passes here and
        // is cut off by mPainting in paint.
        if (!graphic || graphic == this) {
            debugPrint(KT_LogLevel::warning, "ALERT! Stack Element Image %s names no graphic", value);
            return;
        }
    }
    KT_View_StackElement* element = nullptr;
    if (image) {
        auto* picture = new KT_View_StackImage();
        picture->setGraphic(graphic, nullptr);
        // markUsed walks the tree on first use only, so a graphic joining a stack in use is marked
        // here.
        if (mUseCount > 0)
            graphic->markUsed(this);
        element = picture;
    } else {
        element = new KT_View_StackFolder();
        element->setName(value);
    }
    element->setCreateId(id);
    mCreationId = id;
    mCurrent = element;
    // The first element is a folder, as an Image without a root was refused above. Later ones
    // belong to mPending until placeCurrent links them.
    if (!mRoot)
        mRoot = element;
    else
        mPending.reset(element);
}

void KT_View_StackGraphic::placeCurrent(const char* parentName)
{
    if (!mRoot) {
        debugPrint(KT_LogLevel::warning, "ALERT! Stack Element %s Parent %s without Stack", mCurrent->getName(), parentName);
        return;
    }
    if (mCurrent == mRoot || mCurrent->parent || mPending.get() != mCurrent) {
        debugPrint(KT_LogLevel::warning, "ALERT! Stack Element %s has its place already: Parent %s ignored", mCurrent->getName(), parentName);
        return;
    }
    KT_View_StackElement* found = nullptr;
    // Of several elements with this name the first in pre-order wins. The waiting element is not
    // in the tree, so it cannot become its own parent.
    forEachPreOrder(mRoot, [&](KT_Tree* node) {
        if (!found && std::strcmp(node->getName(), parentName) == 0)
            found = dynamic_cast<KT_View_StackElement*>(node);
    });
    if (!found) {
        forEachPreOrder(mRoot, [](KT_Tree* node) { debugPrint("%s", node->getName()); });
        debugPrint(KT_LogLevel::warning, "ALERT! Stack Element %s Parent %s without Stack", mCurrent->getName(), parentName);
        return;
    }
    // The root counts as 1. A parent at depth 31 still takes a child; one at 32 is refused, and
    // the element stays in mPending.
    int depth = 1;
    for (KT_Tree* up = found; up->parent; up = up->parent)
        ++depth;
    if (depth >= kMaxDepth) {
        debugPrint(KT_LogLevel::warning, "ALERT! Stack Element %s: Parent %s lies %d folders deep, too deep", mCurrent->getName(),
            parentName, depth);
        return;
    }
    // The tree now owns the element, while mCurrent still points to it for the lines that follow.
    found->add(mPending.release());
}

int KT_View_StackGraphic::countElements() const
{
    int count = mPending ? 1 : 0;
    forEachPreOrder(mRoot, [&count](KT_Tree*) { ++count; });
    return count;
}

void KT_View_StackGraphic::markUsed(KT_GuiObject* control)
{
    // Read before the base call, so only a call that finds the count at 0 walks the tree.
    const bool first = mUseCount == 0;
    KT_Graphic::markUsed(control);
    if (!first)
        return;
    forEachPreOrder(mRoot, [this](KT_Tree* node) {
        if (auto* image = dynamic_cast<KT_View_StackImage*>(node); image && image->getGraphic())
            image->getGraphic()->markUsed(this);
    });
}

KT_View_StackElement* KT_View_StackGraphic::getSelectedElement()
{
    KT_View_StackElement* selected = nullptr;
    int count = 0;
    forEachPreOrder(mRoot, [&](KT_Tree* node) {
        auto* element = dynamic_cast<KT_View_StackElement*>(node);
        if (element && element->isSelected()) {
            selected = element;
            ++count;
        }
    });
    return count == 1 ? selected : nullptr;
}

void KT_View_StackGraphic::insertElement(KT_View_StackElement* element)
{
    if (!element)
        return;
    if (mUseCount > 0)
        if (auto* image = dynamic_cast<KT_View_StackImage*>(element); image && image->getGraphic())
            image->getGraphic()->markUsed(this);
    if (!mRoot) {
        if (element->isFolder()) {
            mRoot = element;
        } else {
            mRoot = new KT_View_StackFolder();
            mRoot->add(element);
        }
    } else {
        // A selected root is passed over: an element before it would lie outside the tree. With no
        // usable selection the element becomes the root's first child and so the top layer.
        KT_View_StackElement* selected = getSelectedElement();
        if (selected && selected != mRoot)
            element->insertBefore(selected);
        else if (mRoot->firstChild)
            element->insertBefore(mRoot->firstChild);
        else
            mRoot->add(element);
    }
    // A stack already drawn keeps drawing the new folders too.
    if (isPrepared()) {
        // paint prepares again only for a new size or scale, so an inserted folder without a
        // buffer would draw nothing.
        KT_ViewMan* editor = editorViewMan();
        forEachPreOrder(mRoot == element || !element->parent ? mRoot : element, [&](KT_Tree* node) {
            if (auto* e = dynamic_cast<KT_View_StackElement*>(node))
                e->prepare(editor, mPrepared);
        });
    }
}

void KT_View_StackGraphic::setNumFrames()
{
    debugPrint("KT_View_StackGraphic::setNumFrames()");
}

void KT_View_StackGraphic::bake()
{
    debugPrint("KT_View_StackGraphic::bake()");
}
