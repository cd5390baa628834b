/*
 * Defines the single application object at load time and returns it by reference.
 */
#include "CPlotwerkApp.h"

namespace {

CPlotwerkApp theApp;

} // namespace

CPlotwerkApp::CPlotwerkApp()
    : CElementWindowFamily(50, SetResult::AnyChanged, "Plotwerk")
{
}

CPlotwerkApp& thePlotwerkApp()
{
    return theApp;
}
