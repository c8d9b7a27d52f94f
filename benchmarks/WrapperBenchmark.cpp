// What the shim adds to a GL call while no host asks for anything.
#include "benchmarks/support/EmptyDriver.h"

using namespace ZyvBenchmark;

int main()
{
    StartEmptyDriver();

    UseNewContext();
    ReportWrapperCost<Entry::glBindBuffer>("plain wrapper, one context", 1.5, GL_ARRAY_BUFFER, 1);
    ReportWrapperCost<Entry::glDrawArrays>("draw wrapper, one context", 10, GL_TRIANGLES, 0, 3);

    UseNewContext();
    ReportWrapperCost<Entry::glBindBuffer>("plain wrapper, several contexts", 2.5, GL_ARRAY_BUFFER, 1);
    ReportWrapperCost<Entry::glDrawArrays>("draw wrapper, several contexts", 10, GL_TRIANGLES, 0, 3);
    return ExitStatus();
}
