namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn0 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn1 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn2 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn3 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn4 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn5 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn6 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn7 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn8 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn9 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn10 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn11 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn12 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn13 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn14 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn15 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn16 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn17 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn18 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn19 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn20 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn21 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn22 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn23 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn24 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn25 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn26 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn27 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn28 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn29 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn30 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn31 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn32 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn33 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn34 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn35 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn36 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn37 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn38 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn39 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn40 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn41 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn42 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn43 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn44 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn45 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn46 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn47 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn48 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn49 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn50 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn51 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn52 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn53 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn54 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn55 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn56 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn57 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn58 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn59 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn60 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn61 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn62 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn63 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn64 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn65 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn66 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn67 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn68 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn69 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn70 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn71 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn72 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn73 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn74 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn75 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn76 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn77 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn78 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn79 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn80 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn81 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn82 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn83 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn84 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn85 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn86 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn87 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn88 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn89 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn90 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn91 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn92 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn93 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn94 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn95 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn96 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn97 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn98 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn99 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn100 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn101 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn102 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn103 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn104 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn105 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn106 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn107 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn108 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn109 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn110 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn111 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn112 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn113 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn114 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn115 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn116 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn117 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn118 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn119 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn120 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn121 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn122 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn123 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn124 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn125 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn126 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn127 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn128 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn129 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn130 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn131 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn132 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn133 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn134 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn135 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn136 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn137 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn138 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn139 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn140 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn141 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn142 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn143 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn144 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn145 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn146 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn147 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn148 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn149 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn150 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn151 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn152 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn153 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn154 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn155 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn156 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn157 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn158 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn159 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn160 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn161 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn162 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn163 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn164 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn165 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn166 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn167 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn168 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn169 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn170 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn171 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn172 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn173 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn174 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn175 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn176 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn177 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn178 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn179 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn180 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn181 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn182 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn183 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn184 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn185 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn186 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn187 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn188 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn189 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn190 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn191 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn192 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn193 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn194 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn195 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn196 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn197 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn198 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn199 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn200 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn201 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn202 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn203 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn204 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn205 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn206 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn207 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn208 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn209 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn210 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn211 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn212 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn213 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn214 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn215 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn216 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn217 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn218 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn219 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn220 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn221 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn222 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn223 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn224 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn225 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn226 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn227 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn228 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn229 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn230 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn231 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn232 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn233 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn234 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn235 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn236 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn237 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn238 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn239 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn240 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn241 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn242 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn243 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn244 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn245 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn246 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn247 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn248 {
namespace nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn249 {
void f0() {}
void f1() {}
void f2() {}
void f3() {}
void f4() {}
void f5() {}
void f6() {}
void f7() {}
void f8() {}
void f9() {}
void f10() {}
void f11() {}
void f12() {}
void f13() {}
void f14() {}
void f15() {}
void f16() {}
void f17() {}
void f18() {}
void f19() {}
void f20() {}
void f21() {}
void f22() {}
void f23() {}
void f24() {}
void f25() {}
void f26() {}
void f27() {}
void f28() {}
void f29() {}
void f30() {}
void f31() {}
void f32() {}
void f33() {}
void f34() {}
void f35() {}
void f36() {}
void f37() {}
void f38() {}
void f39() {}
void f40() {}
void f41() {}
void f42() {}
void f43() {}
void f44() {}
void f45() {}
void f46() {}
void f47() {}
void f48() {}
void f49() {}
void f50() {}
void f51() {}
void f52() {}
void f53() {}
void f54() {}
void f55() {}
void f56() {}
void f57() {}
void f58() {}
void f59() {}
void f60() {}
void f61() {}
void f62() {}
void f63() {}
void f64() {}
void f65() {}
void f66() {}
void f67() {}
void f68() {}
void f69() {}
void f70() {}
void f71() {}
void f72() {}
void f73() {}
void f74() {}
void f75() {}
void f76() {}
void f77() {}
void f78() {}
void f79() {}
void f80() {}
void f81() {}
void f82() {}
void f83() {}
void f84() {}
void f85() {}
void f86() {}
void f87() {}
void f88() {}
void f89() {}
void f90() {}
void f91() {}
void f92() {}
void f93() {}
void f94() {}
void f95() {}
void f96() {}
void f97() {}
void f98() {}
void f99() {}
void f100() {}
void f101() {}
void f102() {}
void f103() {}
void f104() {}
void f105() {}
void f106() {}
void f107() {}
void f108() {}
void f109() {}
void f110() {}
void f111() {}
void f112() {}
void f113() {}
void f114() {}
void f115() {}
void f116() {}
void f117() {}
void f118() {}
void f119() {}
void f120() {}
void f121() {}
void f122() {}
void f123() {}
void f124() {}
void f125() {}
void f126() {}
void f127() {}
void f128() {}
void f129() {}
void f130() {}
void f131() {}
void f132() {}
void f133() {}
void f134() {}
void f135() {}
void f136() {}
void f137() {}
void f138() {}
void f139() {}
void f140() {}
void f141() {}
void f142() {}
void f143() {}
void f144() {}
void f145() {}
void f146() {}
void f147() {}
void f148() {}
void f149() {}
void f150() {}
void f151() {}
void f152() {}
void f153() {}
void f154() {}
void f155() {}
void f156() {}
void f157() {}
void f158() {}
void f159() {}
void f160() {}
void f161() {}
void f162() {}
void f163() {}
void f164() {}
void f165() {}
void f166() {}
void f167() {}
void f168() {}
void f169() {}
void f170() {}
void f171() {}
void f172() {}
void f173() {}
void f174() {}
void f175() {}
void f176() {}
void f177() {}
void f178() {}
void f179() {}
void f180() {}
void f181() {}
void f182() {}
void f183() {}
void f184() {}
void f185() {}
void f186() {}
void f187() {}
void f188() {}
void f189() {}
void f190() {}
void f191() {}
void f192() {}
void f193() {}
void f194() {}
void f195() {}
void f196() {}
void f197() {}
void f198() {}
void f199() {}
void f200() {}
void f201() {}
void f202() {}
void f203() {}
void f204() {}
void f205() {}
void f206() {}
void f207() {}
void f208() {}
void f209() {}
void f210() {}
void f211() {}
void f212() {}
void f213() {}
void f214() {}
void f215() {}
void f216() {}
void f217() {}
void f218() {}
void f219() {}
void f220() {}
void f221() {}
void f222() {}
void f223() {}
void f224() {}
void f225() {}
void f226() {}
void f227() {}
void f228() {}
void f229() {}
void f230() {}
void f231() {}
void f232() {}
void f233() {}
void f234() {}
void f235() {}
void f236() {}
void f237() {}
void f238() {}
void f239() {}
void f240() {}
void f241() {}
void f242() {}
void f243() {}
void f244() {}
void f245() {}
void f246() {}
void f247() {}
void f248() {}
void f249() {}
void f250() {}
void f251() {}
void f252() {}
void f253() {}
void f254() {}
void f255() {}
void f256() {}
void f257() {}
void f258() {}
void f259() {}
void f260() {}
void f261() {}
void f262() {}
void f263() {}
void f264() {}
void f265() {}
void f266() {}
void f267() {}
void f268() {}
void f269() {}
void f270() {}
void f271() {}
void f272() {}
void f273() {}
void f274() {}
void f275() {}
void f276() {}
void f277() {}
void f278() {}
void f279() {}
void f280() {}
void f281() {}
void f282() {}
void f283() {}
void f284() {}
void f285() {}
void f286() {}
void f287() {}
void f288() {}
void f289() {}
void f290() {}
void f291() {}
void f292() {}
void f293() {}
void f294() {}
void f295() {}
void f296() {}
void f297() {}
void f298() {}
void f299() {}
void f300() {}
void f301() {}
void f302() {}
void f303() {}
void f304() {}
void f305() {}
void f306() {}
void f307() {}
void f308() {}
void f309() {}
void f310() {}
void f311() {}
void f312() {}
void f313() {}
void f314() {}
void f315() {}
void f316() {}
void f317() {}
void f318() {}
void f319() {}
void f320() {}
void f321() {}
void f322() {}
void f323() {}
void f324() {}
void f325() {}
void f326() {}
void f327() {}
void f328() {}
void f329() {}
void f330() {}
void f331() {}
void f332() {}
void f333() {}
void f334() {}
void f335() {}
void f336() {}
void f337() {}
void f338() {}
void f339() {}
void f340() {}
void f341() {}
void f342() {}
void f343() {}
void f344() {}
void f345() {}
void f346() {}
void f347() {}
void f348() {}
void f349() {}
void f350() {}
void f351() {}
void f352() {}
void f353() {}
void f354() {}
void f355() {}
void f356() {}
void f357() {}
void f358() {}
void f359() {}
void f360() {}
void f361() {}
void f362() {}
void f363() {}
void f364() {}
void f365() {}
void f366() {}
void f367() {}
void f368() {}
void f369() {}
void f370() {}
void f371() {}
void f372() {}
void f373() {}
void f374() {}
void f375() {}
void f376() {}
void f377() {}
void f378() {}
void f379() {}
void f380() {}
void f381() {}
void f382() {}
void f383() {}
void f384() {}
void f385() {}
void f386() {}
void f387() {}
void f388() {}
void f389() {}
void f390() {}
void f391() {}
void f392() {}
void f393() {}
void f394() {}
void f395() {}
void f396() {}
void f397() {}
void f398() {}
void f399() {}
void f400() {}
void f401() {}
void f402() {}
void f403() {}
void f404() {}
void f405() {}
void f406() {}
void f407() {}
void f408() {}
void f409() {}
void f410() {}
void f411() {}
void f412() {}
void f413() {}
void f414() {}
void f415() {}
void f416() {}
void f417() {}
void f418() {}
void f419() {}
void f420() {}
void f421() {}
void f422() {}
void f423() {}
void f424() {}
void f425() {}
void f426() {}
void f427() {}
void f428() {}
void f429() {}
void f430() {}
void f431() {}
void f432() {}
void f433() {}
void f434() {}
void f435() {}
void f436() {}
void f437() {}
void f438() {}
void f439() {}
void f440() {}
void f441() {}
void f442() {}
void f443() {}
void f444() {}
void f445() {}
void f446() {}
void f447() {}
void f448() {}
void f449() {}
void f450() {}
void f451() {}
void f452() {}
void f453() {}
void f454() {}
void f455() {}
void f456() {}
void f457() {}
void f458() {}
void f459() {}
void f460() {}
void f461() {}
void f462() {}
void f463() {}
void f464() {}
void f465() {}
void f466() {}
void f467() {}
void f468() {}
void f469() {}
void f470() {}
void f471() {}
void f472() {}
void f473() {}
void f474() {}
void f475() {}
void f476() {}
void f477() {}
void f478() {}
void f479() {}
void f480() {}
void f481() {}
void f482() {}
void f483() {}
void f484() {}
void f485() {}
void f486() {}
void f487() {}
void f488() {}
void f489() {}
void f490() {}
void f491() {}
void f492() {}
void f493() {}
void f494() {}
void f495() {}
void f496() {}
void f497() {}
void f498() {}
void f499() {}
void f500() {}
void f501() {}
void f502() {}
void f503() {}
void f504() {}
void f505() {}
void f506() {}
void f507() {}
void f508() {}
void f509() {}
void f510() {}
void f511() {}
void f512() {}
void f513() {}
void f514() {}
void f515() {}
void f516() {}
void f517() {}
void f518() {}
void f519() {}
void f520() {}
void f521() {}
void f522() {}
void f523() {}
void f524() {}
void f525() {}
void f526() {}
void f527() {}
void f528() {}
void f529() {}
void f530() {}
void f531() {}
void f532() {}
void f533() {}
void f534() {}
void f535() {}
void f536() {}
void f537() {}
void f538() {}
void f539() {}
void f540() {}
void f541() {}
void f542() {}
void f543() {}
void f544() {}
void f545() {}
void f546() {}
void f547() {}
void f548() {}
void f549() {}
void f550() {}
void f551() {}
void f552() {}
void f553() {}
void f554() {}
void f555() {}
void f556() {}
void f557() {}
void f558() {}
void f559() {}
void f560() {}
void f561() {}
void f562() {}
void f563() {}
void f564() {}
void f565() {}
void f566() {}
void f567() {}
void f568() {}
void f569() {}
void f570() {}
void f571() {}
void f572() {}
void f573() {}
void f574() {}
void f575() {}
void f576() {}
void f577() {}
void f578() {}
void f579() {}
void f580() {}
void f581() {}
void f582() {}
void f583() {}
void f584() {}
void f585() {}
void f586() {}
void f587() {}
void f588() {}
void f589() {}
void f590() {}
void f591() {}
void f592() {}
void f593() {}
void f594() {}
void f595() {}
void f596() {}
void f597() {}
void f598() {}
void f599() {}
void f600() {}
void f601() {}
void f602() {}
void f603() {}
void f604() {}
void f605() {}
void f606() {}
void f607() {}
void f608() {}
void f609() {}
void f610() {}
void f611() {}
void f612() {}
void f613() {}
void f614() {}
void f615() {}
void f616() {}
void f617() {}
void f618() {}
void f619() {}
void f620() {}
void f621() {}
void f622() {}
void f623() {}
void f624() {}
void f625() {}
void f626() {}
void f627() {}
void f628() {}
void f629() {}
void f630() {}
void f631() {}
void f632() {}
void f633() {}
void f634() {}
void f635() {}
void f636() {}
void f637() {}
void f638() {}
void f639() {}
void f640() {}
void f641() {}
void f642() {}
void f643() {}
void f644() {}
void f645() {}
void f646() {}
void f647() {}
void f648() {}
void f649() {}
void f650() {}
void f651() {}
void f652() {}
void f653() {}
void f654() {}
void f655() {}
void f656() {}
void f657() {}
void f658() {}
void f659() {}
void f660() {}
void f661() {}
void f662() {}
void f663() {}
void f664() {}
void f665() {}
void f666() {}
void f667() {}
void f668() {}
void f669() {}
void f670() {}
void f671() {}
void f672() {}
void f673() {}
void f674() {}
void f675() {}
void f676() {}
void f677() {}
void f678() {}
void f679() {}
void f680() {}
void f681() {}
void f682() {}
void f683() {}
void f684() {}
void f685() {}
void f686() {}
void f687() {}
void f688() {}
void f689() {}
void f690() {}
void f691() {}
void f692() {}
void f693() {}
void f694() {}
void f695() {}
void f696() {}
void f697() {}
void f698() {}
void f699() {}
void f700() {}
void f701() {}
void f702() {}
void f703() {}
void f704() {}
void f705() {}
void f706() {}
void f707() {}
void f708() {}
void f709() {}
void f710() {}
void f711() {}
void f712() {}
void f713() {}
void f714() {}
void f715() {}
void f716() {}
void f717() {}
void f718() {}
void f719() {}
void f720() {}
void f721() {}
void f722() {}
void f723() {}
void f724() {}
void f725() {}
void f726() {}
void f727() {}
void f728() {}
void f729() {}
void f730() {}
void f731() {}
void f732() {}
void f733() {}
void f734() {}
void f735() {}
void f736() {}
void f737() {}
void f738() {}
void f739() {}
void f740() {}
void f741() {}
void f742() {}
void f743() {}
void f744() {}
void f745() {}
void f746() {}
void f747() {}
void f748() {}
void f749() {}
void f750() {}
void f751() {}
void f752() {}
void f753() {}
void f754() {}
void f755() {}
void f756() {}
void f757() {}
void f758() {}
void f759() {}
void f760() {}
void f761() {}
void f762() {}
void f763() {}
void f764() {}
void f765() {}
void f766() {}
void f767() {}
void f768() {}
void f769() {}
void f770() {}
void f771() {}
void f772() {}
void f773() {}
void f774() {}
void f775() {}
void f776() {}
void f777() {}
void f778() {}
void f779() {}
void f780() {}
void f781() {}
void f782() {}
void f783() {}
void f784() {}
void f785() {}
void f786() {}
void f787() {}
void f788() {}
void f789() {}
void f790() {}
void f791() {}
void f792() {}
void f793() {}
void f794() {}
void f795() {}
void f796() {}
void f797() {}
void f798() {}
void f799() {}
void f800() {}
void f801() {}
void f802() {}
void f803() {}
void f804() {}
void f805() {}
void f806() {}
void f807() {}
void f808() {}
void f809() {}
void f810() {}
void f811() {}
void f812() {}
void f813() {}
void f814() {}
void f815() {}
void f816() {}
void f817() {}
void f818() {}
void f819() {}
void f820() {}
void f821() {}
void f822() {}
void f823() {}
void f824() {}
void f825() {}
void f826() {}
void f827() {}
void f828() {}
void f829() {}
void f830() {}
void f831() {}
void f832() {}
void f833() {}
void f834() {}
void f835() {}
void f836() {}
void f837() {}
void f838() {}
void f839() {}
void f840() {}
void f841() {}
void f842() {}
void f843() {}
void f844() {}
void f845() {}
void f846() {}
void f847() {}
void f848() {}
void f849() {}
void f850() {}
void f851() {}
void f852() {}
void f853() {}
void f854() {}
void f855() {}
void f856() {}
void f857() {}
void f858() {}
void f859() {}
void f860() {}
void f861() {}
void f862() {}
void f863() {}
void f864() {}
void f865() {}
void f866() {}
void f867() {}
void f868() {}
void f869() {}
void f870() {}
void f871() {}
void f872() {}
void f873() {}
void f874() {}
void f875() {}
void f876() {}
void f877() {}
void f878() {}
void f879() {}
void f880() {}
void f881() {}
void f882() {}
void f883() {}
void f884() {}
void f885() {}
void f886() {}
void f887() {}
void f888() {}
void f889() {}
void f890() {}
void f891() {}
void f892() {}
void f893() {}
void f894() {}
void f895() {}
void f896() {}
void f897() {}
void f898() {}
void f899() {}
void f900() {}
void f901() {}
void f902() {}
void f903() {}
void f904() {}
void f905() {}
void f906() {}
void f907() {}
void f908() {}
void f909() {}
void f910() {}
void f911() {}
void f912() {}
void f913() {}
void f914() {}
void f915() {}
void f916() {}
void f917() {}
void f918() {}
void f919() {}
void f920() {}
void f921() {}
void f922() {}
void f923() {}
void f924() {}
void f925() {}
void f926() {}
void f927() {}
void f928() {}
void f929() {}
void f930() {}
void f931() {}
void f932() {}
void f933() {}
void f934() {}
void f935() {}
void f936() {}
void f937() {}
void f938() {}
void f939() {}
void f940() {}
void f941() {}
void f942() {}
void f943() {}
void f944() {}
void f945() {}
void f946() {}
void f947() {}
void f948() {}
void f949() {}
void f950() {}
void f951() {}
void f952() {}
void f953() {}
void f954() {}
void f955() {}
void f956() {}
void f957() {}
void f958() {}
void f959() {}
void f960() {}
void f961() {}
void f962() {}
void f963() {}
void f964() {}
void f965() {}
void f966() {}
void f967() {}
void f968() {}
void f969() {}
void f970() {}
void f971() {}
void f972() {}
void f973() {}
void f974() {}
void f975() {}
void f976() {}
void f977() {}
void f978() {}
void f979() {}
void f980() {}
void f981() {}
void f982() {}
void f983() {}
void f984() {}
void f985() {}
void f986() {}
void f987() {}
void f988() {}
void f989() {}
void f990() {}
void f991() {}
void f992() {}
void f993() {}
void f994() {}
void f995() {}
void f996() {}
void f997() {}
void f998() {}
void f999() {}
void f1000() {}
void f1001() {}
void f1002() {}
void f1003() {}
void f1004() {}
void f1005() {}
void f1006() {}
void f1007() {}
void f1008() {}
void f1009() {}
void f1010() {}
void f1011() {}
void f1012() {}
void f1013() {}
void f1014() {}
void f1015() {}
void f1016() {}
void f1017() {}
void f1018() {}
void f1019() {}
void f1020() {}
void f1021() {}
void f1022() {}
void f1023() {}
void f1024() {}
void f1025() {}
void f1026() {}
void f1027() {}
void f1028() {}
void f1029() {}
void f1030() {}
void f1031() {}
void f1032() {}
void f1033() {}
void f1034() {}
void f1035() {}
void f1036() {}
void f1037() {}
void f1038() {}
void f1039() {}
void f1040() {}
void f1041() {}
void f1042() {}
void f1043() {}
void f1044() {}
void f1045() {}
void f1046() {}
void f1047() {}
void f1048() {}
void f1049() {}
void f1050() {}
void f1051() {}
void f1052() {}
void f1053() {}
void f1054() {}
void f1055() {}
void f1056() {}
void f1057() {}
void f1058() {}
void f1059() {}
void f1060() {}
void f1061() {}
void f1062() {}
void f1063() {}
void f1064() {}
void f1065() {}
void f1066() {}
void f1067() {}
void f1068() {}
void f1069() {}
void f1070() {}
void f1071() {}
void f1072() {}
void f1073() {}
void f1074() {}
void f1075() {}
void f1076() {}
void f1077() {}
void f1078() {}
void f1079() {}
void f1080() {}
void f1081() {}
void f1082() {}
void f1083() {}
void f1084() {}
void f1085() {}
void f1086() {}
void f1087() {}
void f1088() {}
void f1089() {}
void f1090() {}
void f1091() {}
void f1092() {}
void f1093() {}
void f1094() {}
void f1095() {}
void f1096() {}
void f1097() {}
void f1098() {}
void f1099() {}
void f1100() {}
void f1101() {}
void f1102() {}
void f1103() {}
void f1104() {}
void f1105() {}
void f1106() {}
void f1107() {}
void f1108() {}
void f1109() {}
void f1110() {}
void f1111() {}
void f1112() {}
void f1113() {}
void f1114() {}
void f1115() {}
void f1116() {}
void f1117() {}
void f1118() {}
void f1119() {}
void f1120() {}
void f1121() {}
void f1122() {}
void f1123() {}
void f1124() {}
void f1125() {}
void f1126() {}
void f1127() {}
void f1128() {}
void f1129() {}
void f1130() {}
void f1131() {}
void f1132() {}
void f1133() {}
void f1134() {}
void f1135() {}
void f1136() {}
void f1137() {}
void f1138() {}
void f1139() {}
void f1140() {}
void f1141() {}
void f1142() {}
void f1143() {}
void f1144() {}
void f1145() {}
void f1146() {}
void f1147() {}
void f1148() {}
void f1149() {}
void f1150() {}
void f1151() {}
void f1152() {}
void f1153() {}
void f1154() {}
void f1155() {}
void f1156() {}
void f1157() {}
void f1158() {}
void f1159() {}
void f1160() {}
void f1161() {}
void f1162() {}
void f1163() {}
void f1164() {}
void f1165() {}
void f1166() {}
void f1167() {}
void f1168() {}
void f1169() {}
void f1170() {}
void f1171() {}
void f1172() {}
void f1173() {}
void f1174() {}
void f1175() {}
void f1176() {}
void f1177() {}
void f1178() {}
void f1179() {}
void f1180() {}
void f1181() {}
void f1182() {}
void f1183() {}
void f1184() {}
void f1185() {}
void f1186() {}
void f1187() {}
void f1188() {}
void f1189() {}
void f1190() {}
void f1191() {}
void f1192() {}
void f1193() {}
void f1194() {}
void f1195() {}
void f1196() {}
void f1197() {}
void f1198() {}
void f1199() {}
void f1200() {}
void f1201() {}
void f1202() {}
void f1203() {}
void f1204() {}
void f1205() {}
void f1206() {}
void f1207() {}
void f1208() {}
void f1209() {}
void f1210() {}
void f1211() {}
void f1212() {}
void f1213() {}
void f1214() {}
void f1215() {}
void f1216() {}
void f1217() {}
void f1218() {}
void f1219() {}
void f1220() {}
void f1221() {}
void f1222() {}
void f1223() {}
void f1224() {}
void f1225() {}
void f1226() {}
void f1227() {}
void f1228() {}
void f1229() {}
void f1230() {}
void f1231() {}
void f1232() {}
void f1233() {}
void f1234() {}
void f1235() {}
void f1236() {}
void f1237() {}
void f1238() {}
void f1239() {}
void f1240() {}
void f1241() {}
void f1242() {}
void f1243() {}
void f1244() {}
void f1245() {}
void f1246() {}
void f1247() {}
void f1248() {}
void f1249() {}
void f1250() {}
void f1251() {}
void f1252() {}
void f1253() {}
void f1254() {}
void f1255() {}
void f1256() {}
void f1257() {}
void f1258() {}
void f1259() {}
void f1260() {}
void f1261() {}
void f1262() {}
void f1263() {}
void f1264() {}
void f1265() {}
void f1266() {}
void f1267() {}
void f1268() {}
void f1269() {}
void f1270() {}
void f1271() {}
void f1272() {}
void f1273() {}
void f1274() {}
void f1275() {}
void f1276() {}
void f1277() {}
void f1278() {}
void f1279() {}
void f1280() {}
void f1281() {}
void f1282() {}
void f1283() {}
void f1284() {}
void f1285() {}
void f1286() {}
void f1287() {}
void f1288() {}
void f1289() {}
void f1290() {}
void f1291() {}
void f1292() {}
void f1293() {}
void f1294() {}
void f1295() {}
void f1296() {}
void f1297() {}
void f1298() {}
void f1299() {}
void f1300() {}
void f1301() {}
void f1302() {}
void f1303() {}
void f1304() {}
void f1305() {}
void f1306() {}
void f1307() {}
void f1308() {}
void f1309() {}
void f1310() {}
void f1311() {}
void f1312() {}
void f1313() {}
void f1314() {}
void f1315() {}
void f1316() {}
void f1317() {}
void f1318() {}
void f1319() {}
void f1320() {}
void f1321() {}
void f1322() {}
void f1323() {}
void f1324() {}
void f1325() {}
void f1326() {}
void f1327() {}
void f1328() {}
void f1329() {}
void f1330() {}
void f1331() {}
void f1332() {}
void f1333() {}
void f1334() {}
void f1335() {}
void f1336() {}
void f1337() {}
void f1338() {}
void f1339() {}
void f1340() {}
void f1341() {}
void f1342() {}
void f1343() {}
void f1344() {}
void f1345() {}
void f1346() {}
void f1347() {}
void f1348() {}
void f1349() {}
void f1350() {}
void f1351() {}
void f1352() {}
void f1353() {}
void f1354() {}
void f1355() {}
void f1356() {}
void f1357() {}
void f1358() {}
void f1359() {}
void f1360() {}
void f1361() {}
void f1362() {}
void f1363() {}
void f1364() {}
void f1365() {}
void f1366() {}
void f1367() {}
void f1368() {}
void f1369() {}
void f1370() {}
void f1371() {}
void f1372() {}
void f1373() {}
void f1374() {}
void f1375() {}
void f1376() {}
void f1377() {}
void f1378() {}
void f1379() {}
void f1380() {}
void f1381() {}
void f1382() {}
void f1383() {}
void f1384() {}
void f1385() {}
void f1386() {}
void f1387() {}
void f1388() {}
void f1389() {}
void f1390() {}
void f1391() {}
void f1392() {}
void f1393() {}
void f1394() {}
void f1395() {}
void f1396() {}
void f1397() {}
void f1398() {}
void f1399() {}
void f1400() {}
void f1401() {}
void f1402() {}
void f1403() {}
void f1404() {}
void f1405() {}
void f1406() {}
void f1407() {}
void f1408() {}
void f1409() {}
void f1410() {}
void f1411() {}
void f1412() {}
void f1413() {}
void f1414() {}
void f1415() {}
void f1416() {}
void f1417() {}
void f1418() {}
void f1419() {}
void f1420() {}
void f1421() {}
void f1422() {}
void f1423() {}
void f1424() {}
void f1425() {}
void f1426() {}
void f1427() {}
void f1428() {}
void f1429() {}
void f1430() {}
void f1431() {}
void f1432() {}
void f1433() {}
void f1434() {}
void f1435() {}
void f1436() {}
void f1437() {}
void f1438() {}
void f1439() {}
void f1440() {}
void f1441() {}
void f1442() {}
void f1443() {}
void f1444() {}
void f1445() {}
void f1446() {}
void f1447() {}
void f1448() {}
void f1449() {}
void f1450() {}
void f1451() {}
void f1452() {}
void f1453() {}
void f1454() {}
void f1455() {}
void f1456() {}
void f1457() {}
void f1458() {}
void f1459() {}
void f1460() {}
void f1461() {}
void f1462() {}
void f1463() {}
void f1464() {}
void f1465() {}
void f1466() {}
void f1467() {}
void f1468() {}
void f1469() {}
void f1470() {}
void f1471() {}
void f1472() {}
void f1473() {}
void f1474() {}
void f1475() {}
void f1476() {}
void f1477() {}
void f1478() {}
void f1479() {}
void f1480() {}
void f1481() {}
void f1482() {}
void f1483() {}
void f1484() {}
void f1485() {}
void f1486() {}
void f1487() {}
void f1488() {}
void f1489() {}
void f1490() {}
void f1491() {}
void f1492() {}
void f1493() {}
void f1494() {}
void f1495() {}
void f1496() {}
void f1497() {}
void f1498() {}
void f1499() {}
void f1500() {}
void f1501() {}
void f1502() {}
void f1503() {}
void f1504() {}
void f1505() {}
void f1506() {}
void f1507() {}
void f1508() {}
void f1509() {}
void f1510() {}
void f1511() {}
void f1512() {}
void f1513() {}
void f1514() {}
void f1515() {}
void f1516() {}
void f1517() {}
void f1518() {}
void f1519() {}
void f1520() {}
void f1521() {}
void f1522() {}
void f1523() {}
void f1524() {}
void f1525() {}
void f1526() {}
void f1527() {}
void f1528() {}
void f1529() {}
void f1530() {}
void f1531() {}
void f1532() {}
void f1533() {}
void f1534() {}
void f1535() {}
void f1536() {}
void f1537() {}
void f1538() {}
void f1539() {}
void f1540() {}
void f1541() {}
void f1542() {}
void f1543() {}
void f1544() {}
void f1545() {}
void f1546() {}
void f1547() {}
void f1548() {}
void f1549() {}
void f1550() {}
void f1551() {}
void f1552() {}
void f1553() {}
void f1554() {}
void f1555() {}
void f1556() {}
void f1557() {}
void f1558() {}
void f1559() {}
void f1560() {}
void f1561() {}
void f1562() {}
void f1563() {}
void f1564() {}
void f1565() {}
void f1566() {}
void f1567() {}
void f1568() {}
void f1569() {}
void f1570() {}
void f1571() {}
void f1572() {}
void f1573() {}
void f1574() {}
void f1575() {}
void f1576() {}
void f1577() {}
void f1578() {}
void f1579() {}
void f1580() {}
void f1581() {}
void f1582() {}
void f1583() {}
void f1584() {}
void f1585() {}
void f1586() {}
void f1587() {}
void f1588() {}
void f1589() {}
void f1590() {}
void f1591() {}
void f1592() {}
void f1593() {}
void f1594() {}
void f1595() {}
void f1596() {}
void f1597() {}
void f1598() {}
void f1599() {}
void f1600() {}
void f1601() {}
void f1602() {}
void f1603() {}
void f1604() {}
void f1605() {}
void f1606() {}
void f1607() {}
void f1608() {}
void f1609() {}
void f1610() {}
void f1611() {}
void f1612() {}
void f1613() {}
void f1614() {}
void f1615() {}
void f1616() {}
void f1617() {}
void f1618() {}
void f1619() {}
void f1620() {}
void f1621() {}
void f1622() {}
void f1623() {}
void f1624() {}
void f1625() {}
void f1626() {}
void f1627() {}
void f1628() {}
void f1629() {}
void f1630() {}
void f1631() {}
void f1632() {}
void f1633() {}
void f1634() {}
void f1635() {}
void f1636() {}
void f1637() {}
void f1638() {}
void f1639() {}
void f1640() {}
void f1641() {}
void f1642() {}
void f1643() {}
void f1644() {}
void f1645() {}
void f1646() {}
void f1647() {}
void f1648() {}
void f1649() {}
void f1650() {}
void f1651() {}
void f1652() {}
void f1653() {}
void f1654() {}
void f1655() {}
void f1656() {}
void f1657() {}
void f1658() {}
void f1659() {}
void f1660() {}
void f1661() {}
void f1662() {}
void f1663() {}
void f1664() {}
void f1665() {}
void f1666() {}
void f1667() {}
void f1668() {}
void f1669() {}
void f1670() {}
void f1671() {}
void f1672() {}
void f1673() {}
void f1674() {}
void f1675() {}
void f1676() {}
void f1677() {}
void f1678() {}
void f1679() {}
void f1680() {}
void f1681() {}
void f1682() {}
void f1683() {}
void f1684() {}
void f1685() {}
void f1686() {}
void f1687() {}
void f1688() {}
void f1689() {}
void f1690() {}
void f1691() {}
void f1692() {}
void f1693() {}
void f1694() {}
void f1695() {}
void f1696() {}
void f1697() {}
void f1698() {}
void f1699() {}
void f1700() {}
void f1701() {}
void f1702() {}
void f1703() {}
void f1704() {}
void f1705() {}
void f1706() {}
void f1707() {}
void f1708() {}
void f1709() {}
void f1710() {}
void f1711() {}
void f1712() {}
void f1713() {}
void f1714() {}
void f1715() {}
void f1716() {}
void f1717() {}
void f1718() {}
void f1719() {}
void f1720() {}
void f1721() {}
void f1722() {}
void f1723() {}
void f1724() {}
void f1725() {}
void f1726() {}
void f1727() {}
void f1728() {}
void f1729() {}
void f1730() {}
void f1731() {}
void f1732() {}
void f1733() {}
void f1734() {}
void f1735() {}
void f1736() {}
void f1737() {}
void f1738() {}
void f1739() {}
void f1740() {}
void f1741() {}
void f1742() {}
void f1743() {}
void f1744() {}
void f1745() {}
void f1746() {}
void f1747() {}
void f1748() {}
void f1749() {}
void f1750() {}
void f1751() {}
void f1752() {}
void f1753() {}
void f1754() {}
void f1755() {}
void f1756() {}
void f1757() {}
void f1758() {}
void f1759() {}
void f1760() {}
void f1761() {}
void f1762() {}
void f1763() {}
void f1764() {}
void f1765() {}
void f1766() {}
void f1767() {}
void f1768() {}
void f1769() {}
void f1770() {}
void f1771() {}
void f1772() {}
void f1773() {}
void f1774() {}
void f1775() {}
void f1776() {}
void f1777() {}
void f1778() {}
void f1779() {}
void f1780() {}
void f1781() {}
void f1782() {}
void f1783() {}
void f1784() {}
void f1785() {}
void f1786() {}
void f1787() {}
void f1788() {}
void f1789() {}
void f1790() {}
void f1791() {}
void f1792() {}
void f1793() {}
void f1794() {}
void f1795() {}
void f1796() {}
void f1797() {}
void f1798() {}
void f1799() {}
void f1800() {}
void f1801() {}
void f1802() {}
void f1803() {}
void f1804() {}
void f1805() {}
void f1806() {}
void f1807() {}
void f1808() {}
void f1809() {}
void f1810() {}
void f1811() {}
void f1812() {}
void f1813() {}
void f1814() {}
void f1815() {}
void f1816() {}
void f1817() {}
void f1818() {}
void f1819() {}
void f1820() {}
void f1821() {}
void f1822() {}
void f1823() {}
void f1824() {}
void f1825() {}
void f1826() {}
void f1827() {}
void f1828() {}
void f1829() {}
void f1830() {}
void f1831() {}
void f1832() {}
void f1833() {}
void f1834() {}
void f1835() {}
void f1836() {}
void f1837() {}
void f1838() {}
void f1839() {}
void f1840() {}
void f1841() {}
void f1842() {}
void f1843() {}
void f1844() {}
void f1845() {}
void f1846() {}
void f1847() {}
void f1848() {}
void f1849() {}
void f1850() {}
void f1851() {}
void f1852() {}
void f1853() {}
void f1854() {}
void f1855() {}
void f1856() {}
void f1857() {}
void f1858() {}
void f1859() {}
void f1860() {}
void f1861() {}
void f1862() {}
void f1863() {}
void f1864() {}
void f1865() {}
void f1866() {}
void f1867() {}
void f1868() {}
void f1869() {}
void f1870() {}
void f1871() {}
void f1872() {}
void f1873() {}
void f1874() {}
void f1875() {}
void f1876() {}
void f1877() {}
void f1878() {}
void f1879() {}
void f1880() {}
void f1881() {}
void f1882() {}
void f1883() {}
void f1884() {}
void f1885() {}
void f1886() {}
void f1887() {}
void f1888() {}
void f1889() {}
void f1890() {}
void f1891() {}
void f1892() {}
void f1893() {}
void f1894() {}
void f1895() {}
void f1896() {}
void f1897() {}
void f1898() {}
void f1899() {}
void f1900() {}
void f1901() {}
void f1902() {}
void f1903() {}
void f1904() {}
void f1905() {}
void f1906() {}
void f1907() {}
void f1908() {}
void f1909() {}
void f1910() {}
void f1911() {}
void f1912() {}
void f1913() {}
void f1914() {}
void f1915() {}
void f1916() {}
void f1917() {}
void f1918() {}
void f1919() {}
void f1920() {}
void f1921() {}
void f1922() {}
void f1923() {}
void f1924() {}
void f1925() {}
void f1926() {}
void f1927() {}
void f1928() {}
void f1929() {}
void f1930() {}
void f1931() {}
void f1932() {}
void f1933() {}
void f1934() {}
void f1935() {}
void f1936() {}
void f1937() {}
void f1938() {}
void f1939() {}
void f1940() {}
void f1941() {}
void f1942() {}
void f1943() {}
void f1944() {}
void f1945() {}
void f1946() {}
void f1947() {}
void f1948() {}
void f1949() {}
void f1950() {}
void f1951() {}
void f1952() {}
void f1953() {}
void f1954() {}
void f1955() {}
void f1956() {}
void f1957() {}
void f1958() {}
void f1959() {}
void f1960() {}
void f1961() {}
void f1962() {}
void f1963() {}
void f1964() {}
void f1965() {}
void f1966() {}
void f1967() {}
void f1968() {}
void f1969() {}
void f1970() {}
void f1971() {}
void f1972() {}
void f1973() {}
void f1974() {}
void f1975() {}
void f1976() {}
void f1977() {}
void f1978() {}
void f1979() {}
void f1980() {}
void f1981() {}
void f1982() {}
void f1983() {}
void f1984() {}
void f1985() {}
void f1986() {}
void f1987() {}
void f1988() {}
void f1989() {}
void f1990() {}
void f1991() {}
void f1992() {}
void f1993() {}
void f1994() {}
void f1995() {}
void f1996() {}
void f1997() {}
void f1998() {}
void f1999() {}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
void onCreate() {}
