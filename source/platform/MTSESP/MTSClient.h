#pragma once
// The tuning client an instance keeps to follow a tuning master (a program
// that retunes every note of the session). The master's library is loaded at
// run time; without it, or without a connected master, notes stay in equal
// temperament.

struct MTSClient;

/** Registers a client; never null (without a tuning library the client sees no master). [main] */
MTSClient* MTS_RegisterClient();
/** Deregisters and frees a client; null is ignored. [main] */
void MTS_DeregisterClient(MTSClient* client);
/** Whether a tuning master is connected. [any] False for a null client. */
bool MTS_HasMaster(MTSClient* client);
/** The master's retuning of a note (0 to 127) on a channel (−1 any, 0 to 15) against equal temperament, in
    semitones. [audio] 0 without a master, for a null client or a note outside 0 to 127. */
double MTS_RetuningInSemitones(MTSClient* client, char midinote, char midichannel);

namespace platform {

/** Test hook: installs a fake master with one retuning per note in semitones (128 values, copied), or
    removes it (null). While installed it takes precedence over the tuning library. [main] */
void setFakeTuningMaster(const double* retuningPerNote);

} // namespace platform
