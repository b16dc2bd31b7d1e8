// Spaghetti infill pillars: the infill volume gathered per pillar and stored where the pillar ends.
#include "infill/SpaghettiInfill.h"

#include <cmath>
#include <vector>

#include "settings/types/AngleDegrees.h"
#include "settings/types/AngleRadians.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"
#include "utils/logoutput.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

/// The area on a layer of the thickness (um) as a volume in mm3; holes count negative.
double volumeOf(const Polygons& area, coord_t layer_thickness)
{
    // Areas come in um2, so two divisions by 1000 give mm2 and the thickness is turned into mm. A
    // square of 10 by 10 mm on a 200 um layer holds 100 * 0.2 = 20 mm3.
    return area.area() / 1000 / 1000 * (static_cast<double>(layer_thickness) / 1000);
}

/// What both ways of gathering read from the mesh's settings.
struct PillarSettings
{
    coord_t line_width;
    coord_t inset;
    coord_t layer_height;
    coord_t layer_height_0;
    int32_t first_layer; //!< the first layer above the bottom skin
    int32_t last_layer;  //!< the last layer below the top skin; below first_layer when there is none

    // The counts are cast to signed before subtracting, since an unsigned difference would wrap.
    // Three layers with five top layers give last_layer = -3, and the loops over the layers then
    // do not run.
    explicit PillarSettings(const SliceMeshStorage& mesh)
        : line_width(mesh.settings.get<coord_t>("infill_line_width")),
          inset(mesh.settings.getNonNegativeLength("spaghetti_inset")),
          layer_height(mesh.settings.get<coord_t>("layer_height")),
          layer_height_0(mesh.settings.get<coord_t>("layer_height_0")),
          first_layer(static_cast<int32_t>(mesh.settings.get<unsigned int>("bottom_layers"))),
          last_layer(static_cast<int32_t>(mesh.layers.size()) -
                     static_cast<int32_t>(mesh.settings.get<unsigned int>("top_layers")) - 1)
    {
    }

    coord_t thickness(int32_t layer_nr) const { return layer_nr == 0 ? layer_height_0 : layer_height; }
};

/// How far a new area is shrunk before it is tested against a pillar's top: the horizontal run of the
/// steepest allowed overhang over one layer.
coord_t connectInsetOf(const SliceMeshStorage& mesh)
{
    // Any finite angle: read modulo 360 degrees, from 90 on it continues no pillar.
    const AngleRadians max_angle_radians = mesh.settings.getAngleWithin("spaghetti_max_infill_angle", 0, 360);
    // The tangent grows without bound towards 90 degrees and is negative just beyond it, so these
    // angles are settled before it is used.
    if (mesh.settings.get<AngleDegrees>("spaghetti_max_infill_angle").value >= 90)
    {
        return 500000; // no area less than a metre across continues a pillar
    }
    // 60 degrees at a layer height of 200 um give 1.732 * 200, cut to 346 um. An angle of 0 gives
    // no inset, so any overlap continues a pillar.
    return static_cast<coord_t>(std::tan(max_angle_radians.value) *
                                static_cast<double>(mesh.settings.get<coord_t>("layer_height")));
}

} // namespace

// The pillar knows its area but not its layer part: the caller must set top_layer_part before
// addToTopSliceLayerPart, which dereferences it, and top_layer_nr before the pillar is tested for
// its end.
SpaghettiInfill::InfillPillar::InfillPillar(const PolygonsPart& area, coord_t connect_inset, coord_t layer_thickness,
                                            coord_t bottom_z)
    : top_layer_part(nullptr), top_area(area), volume(volumeOf(area, layer_thickness)), connect_inset(connect_inset),
      start_z(bottom_z), top_layer_nr(-1)
{
}

bool SpaghettiInfill::InfillPillar::isConnected(const PolygonsPart& area) const
{
    // The new area is shrunk, not the top it rests on. One that vanishes in the shrinking connects
    // to nothing: at an inset of 346 um, a strip 600 um wide starts its own pillar.
    const Polygons shrunk = area.offset(static_cast<int>(-connect_inset), ClipperLib::jtMiter, 1.2);
    return !shrunk.intersection(top_area).empty();
}

void SpaghettiInfill::InfillPillar::addToTopSliceLayerPart(coord_t filling_area_inset, coord_t line_width)
{
    // The filling area is worked out only now, from the last cross-section the pillar reached; the
    // ones below it have contributed volume alone.
    top_layer_part->spaghetti_infill_volumes.emplace_back(getFillingArea(top_area, filling_area_inset, line_width),
                                                          volume);
}

SpaghettiInfill::InfillPillar& SpaghettiInfill::addPartToPillarBase(const PolygonsPart& area, coord_t connect_inset,
                                                                    std::list<InfillPillar>& pillars,
                                                                    coord_t layer_thickness, coord_t bottom_z)
{
    const double area_volume = volumeOf(area, layer_thickness);
    auto last_continued = pillars.end();
    // The loop does not stop at the first match, because an area can bridge several pillars, which
    // then have to become one.
    for (auto pillar = pillars.begin(); pillar != pillars.end(); ++pillar)
    {
        if (!pillar->isConnected(area))
        {
            continue;
        }
        pillar->volume += area_volume;
        // Later areas are tested against this cross-section and no longer against the one below.
        pillar->top_area = area;
        if (last_continued != pillars.end())
        {
            pillar->volume += last_continued->volume;
            // Erasing from a std::list leaves the other iterators valid, so pillar and the loop go
            // on unharmed. last_continued always lies before pillar, so the current element is
            // never the one erased.
            pillars.erase(last_continued);
        }
        last_continued = pillar;
    }
    if (last_continued != pillars.end())
    {
        // The reference points into the list and holds until this pillar is erased, by a later
        // merge or when it ends.
        return *last_continued;
    }
    pillars.emplace_back(area, connect_inset, layer_thickness, bottom_z);
    return pillars.back();
}

Polygons SpaghettiInfill::getFillingArea(const PolygonsPart& infill_area, coord_t filling_area_inset,
                                         coord_t line_width)
{
    Polygons filling_area = infill_area.offset(static_cast<int>(-filling_area_inset), ClipperLib::jtMiter, 1.2);
    if (!filling_area.empty())
    {
        return filling_area;
    }
    // The inset has consumed the whole area, as happens with pieces narrower than twice the inset.
    // The volume still needs a place to go, so a small square replaces it.
    Point middle = AABB(infill_area).getMiddle();
    // The middle of the box can lie outside the area, for instance in the notch of an L or the
    // hole of a ring.
    PolygonUtils::moveInside(infill_area, middle, 0);
    // A line width of 400 gives 210, so a square of side 420.
    const coord_t half_side = line_width / 2 + 10;
    PolygonRef square = filling_area.newPoly();
    square.add(Point(middle.X - half_side, middle.Y + half_side));
    square.add(Point(middle.X + half_side, middle.Y + half_side));
    square.add(Point(middle.X + half_side, middle.Y - half_side));
    square.add(Point(middle.X - half_side, middle.Y - half_side));
    return filling_area;
}

void SpaghettiInfill::generateSpaghettiInfill(SliceMeshStorage& mesh)
{
    if (!mesh.settings.get<bool>("spaghetti_infill_stepped"))
    {
        generateTotalSpaghettiInfill(mesh);
        return;
    }
    const PillarSettings settings(mesh);
    const coord_t max_height = mesh.settings.getLengthNegativeAsZero("spaghetti_max_height");
    const coord_t connect_inset = connectInsetOf(mesh);
    std::list<InfillPillar> pillars;
    coord_t z = 0;
    // The loop starts at layer 0 although pillars start at first_layer, because z has to add up
    // the bottom skin's layers too; start_z is compared with these heights.
    for (int32_t layer_nr = 0; layer_nr <= settings.last_layer; ++layer_nr)
    {
        const coord_t top = z + settings.thickness(layer_nr);
        if (layer_nr >= settings.first_layer)
        {
            for (SliceLayerPart& part : mesh.layers[layer_nr].parts)
            {
                // Separate pieces of one part can belong to different pillars, so each is placed
                // on its own.
                for (const PolygonsPart& piece : part.getOwnInfillArea().splitIntoParts(false))
                {
                    InfillPillar& pillar =
                        addPartToPillarBase(piece, connect_inset, pillars, settings.thickness(layer_nr), z);
                    // This is needed for new and continued pillars alike: a new one has no part
                    // yet, and a continued one still points to the part on a lower layer. The
                    // pointers refer to elements of parts, so parts must not be resized while
                    // pillars are open.
                    pillar.top_layer_part = &part;
                    pillar.top_layer_nr = layer_nr;
                }
            }
            // A pillar ends on the last layer that continued it, or as soon as it is as tall as allowed.
            for (auto pillar = pillars.begin(); pillar != pillars.end();)
            {
                // With a limit of 1000 and layers of 200, a pillar starting at 400 goes on at top
                // 1200 (800 tall) and ends at top 1400 (1000 tall), after five layers. A limit of
                // 0 ends every pillar on the layer where it began. A pillar that was not continued
                // here still points to the lower part, so its volume is stored there.
                if (top - pillar->start_z < max_height && pillar->top_layer_nr >= layer_nr)
                {
                    ++pillar;
                    continue;
                }
                pillar->addToTopSliceLayerPart(settings.inset, settings.line_width);
                pillar = pillars.erase(pillar);
            }
        }
        z = top;
    }
    // Pillars still growing on the last layer met neither condition in the loop, so they are
    // stored here.
    for (InfillPillar& pillar : pillars)
    {
        pillar.addToTopSliceLayerPart(settings.inset, settings.line_width);
    }
}

void SpaghettiInfill::generateTotalSpaghettiInfill(SliceMeshStorage& mesh)
{
    const PillarSettings settings(mesh);
    double total_volume = 0;
    // Only layers between the bottom and top skin count towards the volume; the search for the
    // place to put it runs over all layers.
    for (int32_t layer_nr = settings.first_layer; layer_nr <= settings.last_layer; ++layer_nr)
    {
        for (const SliceLayerPart& part : mesh.layers[layer_nr].parts)
        {
            total_volume += volumeOf(part.getOwnInfillArea(), settings.thickness(layer_nr));
        }
    }
    // The index is compared before it is decremented, so layer 0 is still visited and the unsigned
    // counter ends the loop without being used after it wraps.
    for (size_t layer_idx = mesh.layers.size(); layer_idx-- > 0;)
    {
        for (SliceLayerPart& part : mesh.layers[layer_idx].parts)
        {
            if (part.getOwnInfillArea().empty())
            {
                continue;
            }
            const std::vector<PolygonsPart> pieces = part.getOwnInfillArea().splitIntoParts(false);
            if (pieces.empty())
            {
                continue; // polygons without area
            }
            // One piece takes everything and the search ends at once; the other pieces and the
            // layers below get no entry.
            part.spaghetti_infill_volumes.emplace_back(getFillingArea(pieces[0], settings.inset, settings.line_width),
                                                       total_volume);
            return;
        }
    }
    // Reached only when no layer has a piece of infill area; nothing has been stored on the mesh
    // then.
    logError("Spaghetti Infill mesh doesn't have any volume!\n");
}

} // namespace lamira
