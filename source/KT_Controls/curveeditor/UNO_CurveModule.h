#pragma once
// What an engine curve module publishes for the editor: the module descriptor
// (a 188-byte data block naming the module and its curve parameters) and the
// positions block (one CurvePosition per curve slot). Both are formats shared
// with the engine, checked field by field below. The descriptor is engine data:
// its names are used only after checking them.

#include <cstddef>
#include <cstdint>

namespace UnoSpline {

struct CurveModuleDescriptor {
    static constexpr uint32_t kTag = 0x553A4D64; // 'dM:U'

    uint32_t tag = kTag;
    uint32_t version = 1;
    int32_t numCurves = 2;
    char flagModuleName[8] = {};
    char flagParameterName[8] = {};
    char moduleName[8] = {};      // the module that holds the curve parameters
    char curveNameFormat[32] = {}; // one integer conversion: the slot number counted from 1
    char positionsName[8] = {};
    char preListenName[8] = {};
    uint8_t reserved[56] = {};
    char guideNames[4][8] = {};
    int32_t toolSettings[3] = { 4, 32, 16 };
    int32_t curveKind = 0; // 1 extended curves (x beyond 1), else plain curves
};
using ModuleDescriptor = CurveModuleDescriptor;

struct CurvePosition {
    static constexpr uint32_t kActive = 0x1;
    static constexpr uint32_t kSelected = 0x2;

    float position = 0; // 0..100 along the morph axis
    uint32_t flags = 0;
};

/** The curve module's name: false (out empty) unless the field holds a NUL. [any] */
bool curveModuleName(const CurveModuleDescriptor& descriptor, char (&out)[9]);
/** The name of the curve parameter of a slot number (counted from 1): curveNameFormat needs a NUL within
    its field and exactly one conversion besides "%%", an integer one ("%d", "%i" or "%u" with optional flags
    and width); the result is cut to 31 characters. False (out empty, reason set when given) otherwise. [any] */
bool curveParameterName(const CurveModuleDescriptor& descriptor, int number, char (&out)[32],
                        const char** reason = nullptr);

} // namespace UnoSpline

static_assert(sizeof(UnoSpline::CurveModuleDescriptor) == 188);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, numCurves) == 8);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, flagModuleName) == 12);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, flagParameterName) == 20);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, moduleName) == 28);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, curveNameFormat) == 36);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, positionsName) == 68);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, preListenName) == 76);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, guideNames) == 140);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, toolSettings) == 172);
static_assert(offsetof(UnoSpline::CurveModuleDescriptor, curveKind) == 184);
static_assert(sizeof(UnoSpline::CurvePosition) == 8 && offsetof(UnoSpline::CurvePosition, flags) == 4);
