// The editor base's neutral answers: no rectangle, keys not used.
#include "AEffEditor.h"

bool AEffEditor::getRect(ERect** rect)
{
    *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return false;
}

void AEffEditor::close() { systemWindow = nullptr; }

bool AEffEditor::onKeyDown(VstKeyCode&) { return false; }

bool AEffEditor::onKeyUp(VstKeyCode&) { return false; }

bool AEffEditor::setKnobMode(VstInt32) { return false; }
