/*
 * Ties a graphic to its image file: the constructor keeps the file text and derives the graphic's
 * name from it, and the sibling search compares against the kept text. Messages pass through a
 * filter here before the base class sees them; preloading ends in this class.
 */
#include "KT_PngGraphic.h"

#include <cstring>
#include <string>

KT_PngGraphic::KT_PngGraphic(KT_IViewServices* viewMan, const char* fileText, int theme)
    : KT_Graphic(viewMan, theme)
{
    if (!fileText)
        fileText = "";
    setFileName(fileText);
    const size_t length = std::strlen(fileText);
    if (length > 30) {
        char name[32];
        std::snprintf(name, sizeof name, "png %d", graphicCounter());
        setName(name);
    } else {
        std::string name(fileText);
        // Removes four characters without looking at them: "knob.png" becomes "knob", while a text
        // of 4 characters or fewer stays whole.
        if (length > 4)
            name.resize(length - 4); // the extension ".png"
        setName(name.c_str());
    }
    mGraphicClass = kClassPng;
}

void KT_PngGraphic::setFileName(const char* fileName)
{
    std::snprintf(mFileName, sizeof mFileName, "%s", fileName ? fileName : "");
}

void KT_PngGraphic::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessagePreload) {
        if (takePreloadPlace(data, hasImage()))
            loadIfNeeded();
        return;
    }
    if (message == kMessageWriteSetup && mUseCount == 0)
        return;
    KT_Graphic::receiveMessage(sender, message, value, data);
}

KT_PngGraphic* KT_PngGraphic::findByFileName(const char* fileName)
{
    // Tested first because strcmp must not be given a null pointer.
    if (!fileName)
        return nullptr;
    for (KT_Tree* node = this; node; node = node->next)
        if (auto* png = dynamic_cast<KT_PngGraphic*>(node); png && std::strcmp(png->mFileName, fileName) == 0)
            return png;
    return nullptr;
}
