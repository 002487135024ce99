#pragma once
// The control types the product's editor skin uses, made known to the
// control-type registry before a plug-in format opens its first editor, and
// the process's preset manager that gives the preset browser its lists.

/** Binds the framework's controls (knobs, sliders, value displays, meters, buttons, text inputs and the
    rest) to their registry rows; once per process, later calls do nothing. Installs the preset manager the first time. [main] */
void Brindlesky_registerEditorControls();
