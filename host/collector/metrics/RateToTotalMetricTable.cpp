/*
 * Maps the name of a per-second metric to the name and description of the matching total, from a
 * fixed table that is searched row by row. The catalogue asks for a row when it lists a metric
 * whose description speaks of a rate in a mode other than periodic sampling. If there is a row,
 * its total texts replace those of the record; if there is none, the metric is not offered in that
 * mode. The table changes texts only and computes no values. It is constant and needs no
 * initialisation or lock.
 */
#include "host/collector/metrics/RateToTotalMetricTable.h"

namespace ZyvProfiler
{
namespace
{

// Each row holds the rate's name and description, then the total's name and description. The rate
// names must match those of the metric definitions character for character, and their spelling
// varies: "Clocks / Second", "Pre-clipped Polygons/Second" and "Read Total (Bytes/sec)" all mark a
// rate differently. Tidying one of them would break its match and drop the metric from the other
// modes. The total names need to stay distinct, because the catalogue indexes the renamed records
// by name and only the first of two equal names could be found there.
constexpr RateToTotalMetric RateToTotalMetricTable[] = {
    {"Clocks / Second", "Number of GPU clocks per second.", "Clocks", "Number of GPU clocks"},
    {"Pre-clipped Polygons/Second",
     "Number of polygons submitted to the GPU, per second, before any hardware clipping.", "Pre-clipped Polygon",
     "Number of polygons submitted to the GPU before any hardware clipping."},
    {"Read Total (Bytes/sec)", "Total number of bytes read by the GPU from memory, per second.", "Read Total (Bytes)",
     "Total number of bytes read by the GPU from memory."},
    {"Write Total (Bytes/sec)", "Total number of bytes written by  the GPU to memory, per second.",
     "Write Total (Bytes)", "Total number of bytes written by  the GPU to memory."},
    {"CP Data read (Bytes/sec)", "Bytes of data read by the Command Processor from memory, per second.",
     "CP Data read (Bytes)", "Bytes of data read by the Command Processor from memory."},
    {"Texture Memory Read BW (Bytes/Second)", "Bytes of texture data read from memory per second.",
     "Texture Memory Read BW (Bytes)", "Bytes of texture data read from memory."},
    {"TLMZ Texture Memory Read BW (Bytes/Second)", "Bytes of TLMZ compressed texture data read from memory per second.",
     "TLMZ Texture Memory Read BW (Bytes)", "Bytes of TLMZ compressed texture data read from memory."},
    {"Vertex Memory Read (Bytes/Second)", "Bytes of vertex data read from memory per second.",
     "Vertex Memory Read (Bytes)", "Bytes of vertex data read from memory."},
    {"SP Memory Read (Bytes/Second)", "Bytes of data read from memory by the Shader Processors, per second.",
     "SP Memory Read (Bytes)", "Bytes of data read from memory by the Shader Processors."},
    {"VisStream Writes (Bytes/sec)",
     "Total number of bytes written by the Visiblity Stream Compressors to memory, per second.",
     "VisStream Writes (Bytes)", "Total number of bytes written by the Visiblity Stream Compressors to memory."},
    {"Vertices Shaded / Second", "Number of vertices submitted to the shader engine, per second.", "Vertices Shaded",
     "Number of vertices submitted to the shader engine."},
    {"Fragments Shaded / Second", "Number of fragments submitted to the shader engine, per second.", "Fragments Shaded",
     "Number of fragments submitted to the shader engine."},
    {"Vertex Instructions / Second",
     "Total number of scalar vertex shader instructions issued, per second.\n\nIncludes full precision ALU vertex "
     "instructions and EFU vertex instructions.  Does not include medium precision instructions (since they are not "
     "used for vertex shaders). Does not include vertex fetch or texture fetch instructions.",
     "Vertex Instructions",
     "Total number of scalar vertex shader instructions issued.\n\nIncludes full precision ALU vertex instructions and "
     "EFU vertex instructions.  Does not include medium precision instructions (since they are not used for vertex "
     "shaders). Does not include vertex fetch or texture fetch instructions."},
    {"Fragment Instructions / Second",
     "Total number of fragment shader instructions issued, per second.\n\nReported as full precision scalar ALU "
     "instructions - 2 medium precision instructions equal 1 full precision instruction. Also includes interpolation "
     "instructions (which are executed on the ALU hardware) and EFU (Elementary Function Unit) instructions. Does not "
     "include texture fetch instructions.",
     "Fragment Instructions",
     "Total number of fragment shader instructions issued.\n\nReported as full precision scalar ALU instructions - 2 "
     "medium precision instructions equal 1 full precision instruction. Also includes interpolation instructions "
     "(which are executed on the ALU hardware) and EFU (Elementary Function Unit) instructions. Does not include "
     "texture fetch instructions."},
    {"Fragment ALU Instructions / Sec (Full)",
     "Total number of full precision fragment shader instructions issued, per second.\n\n. Does not include medium "
     "precision instructions or texture fetch instructions.",
     "Fragment ALU Instructions(Full)",
     "Total number of full precision fragment shader instructions issued.\n\n. Does not include medium precision "
     "instructions or texture fetch instructions."},
    {"Fragment ALU Instructions / Sec (Half)",
     "Total number of half precision Scalar fragment shader instructions issued, per second.\n\n. Does not include "
     "full precision instructions or texture fetch instructions.",
     "Fragment ALU Instructions(Half)",
     "Total number of half precision Scalar fragment shader instructions issued.\n\n. Does not include full precision "
     "instructions or texture fetch instructions."},
    {"Fragment Interpolation Instructions / Second",
     "Total number of Scalar fragment shader Interpolation instructions issued, per second.",
     "Fragment Interpolation Instructions",
     "Total number of Scalar fragment shader Interpolation instructions issued."},
    {"Fragment EFU Instructions / Second",
     "Total number of Scalar fragment shader Elementary Function Unit (EFU) instructions issued, per second.\n\n.  "
     "These include math functions like sin, cos, pow, etc.",
     "Fragment EFU Instructions",
     "Total number of Scalar fragment shader Elementary Function Unit (EFU) instructions issued.\n\n.  These include "
     "math functions like sin, cos, pow, etc."},
};

}  // namespace

// Returns a pointer into the table, which exists for the whole run, so callers may keep it and
// must not free it. "Clocks / Second" yields the row whose total is "Clocks", while "Clocks"
// itself yields null, since only rate names are searched.
const RateToTotalMetric* FindTotalOfRate(std::string_view rateName)
{
    for (const RateToTotalMetric& row : RateToTotalMetricTable)
    {
        // Compares the text in full, including case and spaces. No rate name occurs twice, so the
        // order of the rows does not affect the result.
        if (rateName == row.rateName)
            return &row;
    }
    // Null is an ordinary answer here: AdaptToMode takes it to mean that the rate has no total and
    // leaves the metric out. To offer another rate outside periodic sampling, a row for it has to
    // be added.
    return nullptr;
}

}  // namespace ZyvProfiler
