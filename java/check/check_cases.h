// The checks the program can run, one per JVM. Each records its failures in `checks`.
#pragma once

#include "checks.h"
#include "java_calls.h"

namespace vanu_check {

// Every class and method of the library's list resolves, each class is an interface that
// declares exactly the listed methods, and every object result type extends the interface
// through which the library then calls the object.
void CheckContractResolves(JavaCalls& java, Checks& checks);

// Calls every method of the list on the Java model with the kinds of values the library
// passes, checks the answers and, at the end, the model's whole state.
void CheckModelAsTheLibraryCallsIt(JavaCalls& java, Checks& checks);

// Makes one JNI call with an exception pending, which -Xcheck:jni reports as a warning: the
// run then shows that such warnings reach the captured output.
void MakeOneJniSlip(JavaCalls& java, Checks& checks);

}  // namespace vanu_check
