// Every header of the emulation's inside (core/, bus/, tia/) includes this first. It is found
// only through the library's private include path, so an internal header reached from outside
// (a front end writing "emulation/core/machine.h" through the project root) stops the build at
// its first line: front ends use the public folder, include/tenbrook/.
#pragma once
