#pragma once
// GMime is set up once per process, on first use.

namespace postfach {

class GMimeLibrary {
public:
    static void initialise();
};

} // namespace postfach
