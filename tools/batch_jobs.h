// Batch work spread over worker processes: each worker is forked from the
// caller (so it has its own copy of every handle table, which are not
// shared between threads) and takes the next item no one has taken yet.
#pragma once

#include <functional>
#include <string>

// Does item `index`; on failure *message says why.
using JobWork = std::function<bool(int index, std::string* message)>;
// Called in the calling process for every item, in the order they finish.
// A failure without a message: the worker doing the item died.
using JobReport = std::function<void(int index, bool ok, const std::string& message)>;

// Runs work for the items 0 .. count - 1 in up to `jobs` workers (1: here,
// in order) and reports each. When no worker can be started the items are
// done here.
void RunJobs(int count, int jobs, const JobWork& work, const JobReport& report);

// The number of processors online, at least 1.
int ProcessorCount();
