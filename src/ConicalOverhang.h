#ifndef CONICALOVERHANG_H
#define CONICALOVERHANG_H

namespace lamira
{

class Mesh;
class Slicer;

/// Widens a sliced mesh below its overhangs so that it needs no support.
class ConicalOverhang
{
  public:
    /// Grows every layer of slicer toward the layer above by the angle of mesh's settings.
    static void apply(Slicer* slicer, const Mesh& mesh);
};

} // namespace lamira

#endif // CONICALOVERHANG_H
