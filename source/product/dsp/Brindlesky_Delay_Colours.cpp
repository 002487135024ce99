// The five colours of the delay, written once when the module is built.

#include "Brindlesky_Delay.h"

// Writes the colour table in two passes: times and frequencies go through the table's setters, one
// value per colour, then a loop copies the remaining settings row by row. Position is the only
// link between the two, so entry i of each setter list and row i of kPlain must describe the same
// colour.
void Brindlesky_Delay::fillColorTable()
{
    Brindlesky_ColorTable<5>& t = colorTable;
    t.setCompAttackTime_ms({ 100, 100, 50, 50, 50 });
    t.setCompDecayTime_ms({ 100, 250, 50, 50, 150 });
    t.setHighPassCutoff_hz({ 10, 10, 10, 10, 10 });
    t.setLowPassCutoff_hz({ 4500, 20000, 2200, 7500, 4000 });
    t.setIOLPCutoff_hz({ 5000, 10000, 10000, 7500, 5400 });
    t.setFBShelfFreq_hz({ 250, 3200, 4000, 2000, 3200 });
    t.setInShelfCutoff_hz({ 1000, 1000, 1000, 1000, 2800 });
    t.setNoiseFreq_hz({ 1000, 3000, 1800, 3000, 1800 });
    t.setFSNoiseFreq_hz({ 20, 45, 50, 10, 5 });

    // The rows below fill these members by position, and all are float, so a reordered member
    // still compiles but shifts values into the wrong settings.
    struct Plain {
        float compAmount, spread, compThr, expThr, knee, fb1, fb10, fb100, fb1000, hpRes, lpTrack, lineRes,
            ioRes, lineShelf, shelfQ, inShelfQ, inShelfGain, noiseSat, noise, noiseRes, noiseMod, clockNoise,
            sat, sat2, satMix, sat2Mix, bias, drive, driveSpread, preEmphasis;
    };
    static const Plain kPlain[5] = {
        { 200, 0, -70, -70, 32, 7, 10, 15, 25, 25, 0, 44, 55, -0.5f, 5, 20, 2, -55, -100, -100, 0, 5, 12, 6, 50,
          50, 0.01f, 3, 0, 100 },
        { 200, 0, -60, -55, 40, 1, 5, 5, 25, -300, 0, -100, 20, 0, 25, 10, -1, -55, -100, -100, 20, 30, -6, 18,
          10, 100, 0.1f, 10, 100, 100 },
        { 200, 0, 0, 0, 120, 5, 5, 5, 25, 15, 100, 55, 0, 0, 5, 10, 0, -70, -100, 70, 0, 0, 0, 0, 100, 0, 0, 9,
          75, 0 },
        { 200, 10, -35, -35, 50, 5, 7, 15, 25, 30, 0, 36, 47, -1, 5, 30, -2, -55, -80, -200, 5, 5, 12, 12, 100,
          20, 0, -10, 100, 100 },
        { 200, -20, -75, -75, 100, 5, 7, 20, 35, 15, 0, 30, 42, -4, 20, 20, 5, -45, -80, -100, 0, 13, 6, -6, 100,
          5, 0.15f, 20, 75, 100 },
    };
    for (int i = 0; i < 5; ++i) {
        const Plain& p = kPlain[i];
        Brindlesky_Color& c = t.colors[i];
        c.compAmount_pct = p.compAmount;
        c.compTimeSpread_pct = p.spread;
        c.compThreshold_dB = p.compThr;
        c.expThreshold_dB = p.expThr;
        c.compKnee_dB = p.knee;
        c.fbComp_pct[0] = p.fb1;
        c.fbComp_pct[1] = p.fb10;
        c.fbComp_pct[2] = p.fb100;
        c.fbComp_pct[3] = p.fb1000;
        c.hpResonance_pct = p.hpRes;
        // prepareIOBlock scales the input and output cutoff by this share of the clock change: at
        // half the base clock, 100 halves the cutoff and 0 leaves it.
        c.lpTracking_pct = p.lpTrack;
        c.lineResonance_pct = p.lineRes;
        // Above 40 the excess comes in with the saturation amount: 55 takes the damping from 1.2
        // down to 0.9, while 20 stays at 1.6.
        c.ioResonance_pct = p.ioRes;
        c.lineShelf_dB = p.lineShelf;
        c.shelfQ_pct = p.shelfQ;
        // Must not be 0, since prepareIOBlock divides by it: 20 gives a damping of 5.
        c.inShelfQ_pct = p.inShelfQ;
        // A positive gain also scales the whole shelf output down: 5 dB gives a factor of about
        // 0.56.
        c.inShelfGain_dB = p.inShelfGain;
        c.noiseFloorSat_dB = p.noiseSat;
        c.noiseFloor_dB = p.noise;
        c.noiseResonance_pct = p.noiseRes;
        c.noiseModulation_pct = p.noiseMod;
        c.clockNoise_pct = p.clockNoise;
        c.satLevel_dB = p.sat;
        c.sat2Level_dB = p.sat2;
        c.satMix_pct = p.satMix;
        c.sat2Mix_pct = p.sat2Mix;
        c.satBias = p.bias;
        c.drive_dB = p.drive;
        c.driveSpread_pct = p.driveSpread;
        c.preEmphasisMix_pct = p.preEmphasis;
    }
}
