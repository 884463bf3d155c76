/*
 * Keeps one current host pointer that is never null, so CurrentHost can dereference it unchecked.
 */
#include "core/host.h"

static NullHost DefaultHost;
static Host* ActiveHost = &DefaultHost;

void SetHost(Host* host) { ActiveHost = host ? host : &DefaultHost; }
Host& CurrentHost() { return *ActiveHost; }
