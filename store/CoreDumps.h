#pragma once

// The process holds the deployment's keys and passwords in memory once it has read its
// settings: a core file of it would carry them to disk in the clear. Called first thing in
// main(); true when both the core limit and the dumpable flag could be set.
bool keepSecretsOutOfCoreDumps();
