#ifndef LIBSORN_FAULTSPRIVATE_HPP
#define LIBSORN_FAULTSPRIVATE_HPP

namespace libsorn::testing
{

// Adjusts the count of live packages.
void countPackage(int delta);

} // namespace libsorn::testing

#endif
