enum E0 { a }
funcdef void F1();
typedef int T2;
namespace N3 {}
enum E4 { a }
funcdef void F5();
typedef int T6;
namespace N7 {}
enum E8 { a }
funcdef void F9();
typedef int T10;
namespace N11 {}
enum E12 { a }
funcdef void F13();
typedef int T14;
namespace N15 {}
enum E16 { a }
funcdef void F17();
typedef int T18;
namespace N19 {}
enum E20 { a }
funcdef void F21();
typedef int T22;
namespace N23 {}
enum E24 { a }
funcdef void F25();
typedef int T26;
namespace N27 {}
enum E28 { a }
funcdef void F29();
typedef int T30;
namespace N31 {}
enum E32 { a }
funcdef void F33();
typedef int T34;
namespace N35 {}
enum E36 { a }
funcdef void F37();
typedef int T38;
namespace N39 {}
enum E40 { a }
funcdef void F41();
typedef int T42;
namespace N43 {}
enum E44 { a }
funcdef void F45();
typedef int T46;
namespace N47 {}
enum E48 { a }
funcdef void F49();
typedef int T50;
namespace N51 {}
enum E52 { a }
funcdef void F53();
typedef int T54;
namespace N55 {}
enum E56 { a }
funcdef void F57();
typedef int T58;
namespace N59 {}
enum E60 { a }
funcdef void F61();
typedef int T62;
namespace N63 {}
enum E64 { a }
funcdef void F65();
typedef int T66;
namespace N67 {}
enum E68 { a }
funcdef void F69();
typedef int T70;
namespace N71 {}
enum E72 { a }
funcdef void F73();
typedef int T74;
namespace N75 {}
enum E76 { a }
funcdef void F77();
typedef int T78;
namespace N79 {}
enum E80 { a }
funcdef void F81();
typedef int T82;
namespace N83 {}
enum E84 { a }
funcdef void F85();
typedef int T86;
namespace N87 {}
enum E88 { a }
funcdef void F89();
typedef int T90;
namespace N91 {}
enum E92 { a }
funcdef void F93();
typedef int T94;
namespace N95 {}
enum E96 { a }
funcdef void F97();
typedef int T98;
namespace N99 {}
enum E100 { a }
funcdef void F101();
typedef int T102;
namespace N103 {}
enum E104 { a }
funcdef void F105();
typedef int T106;
namespace N107 {}
enum E108 { a }
funcdef void F109();
typedef int T110;
namespace N111 {}
enum E112 { a }
funcdef void F113();
typedef int T114;
namespace N115 {}
enum E116 { a }
funcdef void F117();
typedef int T118;
namespace N119 {}
enum E120 { a }
funcdef void F121();
typedef int T122;
namespace N123 {}
enum E124 { a }
funcdef void F125();
typedef int T126;
namespace N127 {}
enum E128 { a }
funcdef void F129();
typedef int T130;
namespace N131 {}
enum E132 { a }
funcdef void F133();
typedef int T134;
namespace N135 {}
enum E136 { a }
funcdef void F137();
typedef int T138;
namespace N139 {}
enum E140 { a }
funcdef void F141();
typedef int T142;
namespace N143 {}
enum E144 { a }
funcdef void F145();
typedef int T146;
namespace N147 {}
enum E148 { a }
funcdef void F149();
typedef int T150;
namespace N151 {}
enum E152 { a }
funcdef void F153();
typedef int T154;
namespace N155 {}
enum E156 { a }
funcdef void F157();
typedef int T158;
namespace N159 {}
enum E160 { a }
funcdef void F161();
typedef int T162;
namespace N163 {}
enum E164 { a }
funcdef void F165();
typedef int T166;
namespace N167 {}
enum E168 { a }
funcdef void F169();
typedef int T170;
namespace N171 {}
enum E172 { a }
funcdef void F173();
typedef int T174;
namespace N175 {}
enum E176 { a }
funcdef void F177();
typedef int T178;
namespace N179 {}
enum E180 { a }
funcdef void F181();
typedef int T182;
namespace N183 {}
enum E184 { a }
funcdef void F185();
typedef int T186;
namespace N187 {}
enum E188 { a }
funcdef void F189();
typedef int T190;
namespace N191 {}
enum E192 { a }
funcdef void F193();
typedef int T194;
namespace N195 {}
enum E196 { a }
funcdef void F197();
typedef int T198;
namespace N199 {}
enum E200 { a }
funcdef void F201();
typedef int T202;
namespace N203 {}
enum E204 { a }
funcdef void F205();
typedef int T206;
namespace N207 {}
enum E208 { a }
funcdef void F209();
typedef int T210;
namespace N211 {}
enum E212 { a }
funcdef void F213();
typedef int T214;
namespace N215 {}
enum E216 { a }
funcdef void F217();
typedef int T218;
namespace N219 {}
enum E220 { a }
funcdef void F221();
typedef int T222;
namespace N223 {}
enum E224 { a }
funcdef void F225();
typedef int T226;
namespace N227 {}
enum E228 { a }
funcdef void F229();
typedef int T230;
namespace N231 {}
enum E232 { a }
funcdef void F233();
typedef int T234;
namespace N235 {}
enum E236 { a }
funcdef void F237();
typedef int T238;
namespace N239 {}
enum E240 { a }
funcdef void F241();
typedef int T242;
namespace N243 {}
enum E244 { a }
funcdef void F245();
typedef int T246;
namespace N247 {}
enum E248 { a }
funcdef void F249();
typedef int T250;
namespace N251 {}
enum E252 { a }
funcdef void F253();
typedef int T254;
namespace N255 {}
enum E256 { a }
funcdef void F257();
typedef int T258;
namespace N259 {}
enum E260 { a }
funcdef void F261();
typedef int T262;
namespace N263 {}
enum E264 { a }
funcdef void F265();
typedef int T266;
namespace N267 {}
enum E268 { a }
funcdef void F269();
typedef int T270;
namespace N271 {}
enum E272 { a }
funcdef void F273();
typedef int T274;
namespace N275 {}
enum E276 { a }
funcdef void F277();
typedef int T278;
namespace N279 {}
enum E280 { a }
funcdef void F281();
typedef int T282;
namespace N283 {}
enum E284 { a }
funcdef void F285();
typedef int T286;
namespace N287 {}
enum E288 { a }
funcdef void F289();
typedef int T290;
namespace N291 {}
enum E292 { a }
funcdef void F293();
typedef int T294;
namespace N295 {}
enum E296 { a }
funcdef void F297();
typedef int T298;
namespace N299 {}
enum E300 { a }
funcdef void F301();
typedef int T302;
namespace N303 {}
enum E304 { a }
funcdef void F305();
typedef int T306;
namespace N307 {}
enum E308 { a }
funcdef void F309();
typedef int T310;
namespace N311 {}
enum E312 { a }
funcdef void F313();
typedef int T314;
namespace N315 {}
enum E316 { a }
funcdef void F317();
typedef int T318;
namespace N319 {}
enum E320 { a }
funcdef void F321();
typedef int T322;
namespace N323 {}
enum E324 { a }
funcdef void F325();
typedef int T326;
namespace N327 {}
enum E328 { a }
funcdef void F329();
typedef int T330;
namespace N331 {}
enum E332 { a }
funcdef void F333();
typedef int T334;
namespace N335 {}
enum E336 { a }
funcdef void F337();
typedef int T338;
namespace N339 {}
enum E340 { a }
funcdef void F341();
typedef int T342;
namespace N343 {}
enum E344 { a }
funcdef void F345();
typedef int T346;
namespace N347 {}
enum E348 { a }
funcdef void F349();
typedef int T350;
namespace N351 {}
enum E352 { a }
funcdef void F353();
typedef int T354;
namespace N355 {}
enum E356 { a }
funcdef void F357();
typedef int T358;
namespace N359 {}
enum E360 { a }
funcdef void F361();
typedef int T362;
namespace N363 {}
enum E364 { a }
funcdef void F365();
typedef int T366;
namespace N367 {}
enum E368 { a }
funcdef void F369();
typedef int T370;
namespace N371 {}
enum E372 { a }
funcdef void F373();
typedef int T374;
namespace N375 {}
enum E376 { a }
funcdef void F377();
typedef int T378;
namespace N379 {}
enum E380 { a }
funcdef void F381();
typedef int T382;
namespace N383 {}
enum E384 { a }
funcdef void F385();
typedef int T386;
namespace N387 {}
enum E388 { a }
funcdef void F389();
typedef int T390;
namespace N391 {}
enum E392 { a }
funcdef void F393();
typedef int T394;
namespace N395 {}
enum E396 { a }
funcdef void F397();
typedef int T398;
namespace N399 {}
enum E400 { a }
funcdef void F401();
typedef int T402;
namespace N403 {}
enum E404 { a }
funcdef void F405();
typedef int T406;
namespace N407 {}
enum E408 { a }
funcdef void F409();
typedef int T410;
namespace N411 {}
enum E412 { a }
funcdef void F413();
typedef int T414;
namespace N415 {}
enum E416 { a }
funcdef void F417();
typedef int T418;
namespace N419 {}
enum E420 { a }
funcdef void F421();
typedef int T422;
namespace N423 {}
enum E424 { a }
funcdef void F425();
typedef int T426;
namespace N427 {}
enum E428 { a }
funcdef void F429();
typedef int T430;
namespace N431 {}
enum E432 { a }
funcdef void F433();
typedef int T434;
namespace N435 {}
enum E436 { a }
funcdef void F437();
typedef int T438;
namespace N439 {}
enum E440 { a }
funcdef void F441();
typedef int T442;
namespace N443 {}
enum E444 { a }
funcdef void F445();
typedef int T446;
namespace N447 {}
enum E448 { a }
funcdef void F449();
typedef int T450;
namespace N451 {}
enum E452 { a }
funcdef void F453();
typedef int T454;
namespace N455 {}
enum E456 { a }
funcdef void F457();
typedef int T458;
namespace N459 {}
enum E460 { a }
funcdef void F461();
typedef int T462;
namespace N463 {}
enum E464 { a }
funcdef void F465();
typedef int T466;
namespace N467 {}
enum E468 { a }
funcdef void F469();
typedef int T470;
namespace N471 {}
enum E472 { a }
funcdef void F473();
typedef int T474;
namespace N475 {}
enum E476 { a }
funcdef void F477();
typedef int T478;
namespace N479 {}
enum E480 { a }
funcdef void F481();
typedef int T482;
namespace N483 {}
enum E484 { a }
funcdef void F485();
typedef int T486;
namespace N487 {}
enum E488 { a }
funcdef void F489();
typedef int T490;
namespace N491 {}
enum E492 { a }
funcdef void F493();
typedef int T494;
namespace N495 {}
enum E496 { a }
funcdef void F497();
typedef int T498;
namespace N499 {}
enum E500 { a }
funcdef void F501();
typedef int T502;
namespace N503 {}
enum E504 { a }
funcdef void F505();
typedef int T506;
namespace N507 {}
enum E508 { a }
funcdef void F509();
typedef int T510;
namespace N511 {}
enum E512 { a }
funcdef void F513();
typedef int T514;
namespace N515 {}
enum E516 { a }
funcdef void F517();
typedef int T518;
namespace N519 {}
enum E520 { a }
funcdef void F521();
typedef int T522;
namespace N523 {}
enum E524 { a }
funcdef void F525();
typedef int T526;
namespace N527 {}
enum E528 { a }
funcdef void F529();
typedef int T530;
namespace N531 {}
enum E532 { a }
funcdef void F533();
typedef int T534;
namespace N535 {}
enum E536 { a }
funcdef void F537();
typedef int T538;
namespace N539 {}
enum E540 { a }
funcdef void F541();
typedef int T542;
namespace N543 {}
enum E544 { a }
funcdef void F545();
typedef int T546;
namespace N547 {}
enum E548 { a }
funcdef void F549();
typedef int T550;
namespace N551 {}
enum E552 { a }
funcdef void F553();
typedef int T554;
namespace N555 {}
enum E556 { a }
funcdef void F557();
typedef int T558;
namespace N559 {}
enum E560 { a }
funcdef void F561();
typedef int T562;
namespace N563 {}
enum E564 { a }
funcdef void F565();
typedef int T566;
namespace N567 {}
enum E568 { a }
funcdef void F569();
typedef int T570;
namespace N571 {}
enum E572 { a }
funcdef void F573();
typedef int T574;
namespace N575 {}
enum E576 { a }
funcdef void F577();
typedef int T578;
namespace N579 {}
enum E580 { a }
funcdef void F581();
typedef int T582;
namespace N583 {}
enum E584 { a }
funcdef void F585();
typedef int T586;
namespace N587 {}
enum E588 { a }
funcdef void F589();
typedef int T590;
namespace N591 {}
enum E592 { a }
funcdef void F593();
typedef int T594;
namespace N595 {}
enum E596 { a }
funcdef void F597();
typedef int T598;
namespace N599 {}
enum E600 { a }
funcdef void F601();
typedef int T602;
namespace N603 {}
enum E604 { a }
funcdef void F605();
typedef int T606;
namespace N607 {}
enum E608 { a }
funcdef void F609();
typedef int T610;
namespace N611 {}
enum E612 { a }
funcdef void F613();
typedef int T614;
namespace N615 {}
enum E616 { a }
funcdef void F617();
typedef int T618;
namespace N619 {}
enum E620 { a }
funcdef void F621();
typedef int T622;
namespace N623 {}
enum E624 { a }
funcdef void F625();
typedef int T626;
namespace N627 {}
enum E628 { a }
funcdef void F629();
typedef int T630;
namespace N631 {}
enum E632 { a }
funcdef void F633();
typedef int T634;
namespace N635 {}
enum E636 { a }
funcdef void F637();
typedef int T638;
namespace N639 {}
enum E640 { a }
funcdef void F641();
typedef int T642;
namespace N643 {}
enum E644 { a }
funcdef void F645();
typedef int T646;
namespace N647 {}
enum E648 { a }
funcdef void F649();
typedef int T650;
namespace N651 {}
enum E652 { a }
funcdef void F653();
typedef int T654;
namespace N655 {}
enum E656 { a }
funcdef void F657();
typedef int T658;
namespace N659 {}
enum E660 { a }
funcdef void F661();
typedef int T662;
namespace N663 {}
enum E664 { a }
funcdef void F665();
typedef int T666;
namespace N667 {}
enum E668 { a }
funcdef void F669();
typedef int T670;
namespace N671 {}
enum E672 { a }
funcdef void F673();
typedef int T674;
namespace N675 {}
enum E676 { a }
funcdef void F677();
typedef int T678;
namespace N679 {}
enum E680 { a }
funcdef void F681();
typedef int T682;
namespace N683 {}
enum E684 { a }
funcdef void F685();
typedef int T686;
namespace N687 {}
enum E688 { a }
funcdef void F689();
typedef int T690;
namespace N691 {}
enum E692 { a }
funcdef void F693();
typedef int T694;
namespace N695 {}
enum E696 { a }
funcdef void F697();
typedef int T698;
namespace N699 {}
enum E700 { a }
funcdef void F701();
typedef int T702;
namespace N703 {}
enum E704 { a }
funcdef void F705();
typedef int T706;
namespace N707 {}
enum E708 { a }
funcdef void F709();
typedef int T710;
namespace N711 {}
enum E712 { a }
funcdef void F713();
typedef int T714;
namespace N715 {}
enum E716 { a }
funcdef void F717();
typedef int T718;
namespace N719 {}
enum E720 { a }
funcdef void F721();
typedef int T722;
namespace N723 {}
enum E724 { a }
funcdef void F725();
typedef int T726;
namespace N727 {}
enum E728 { a }
funcdef void F729();
typedef int T730;
namespace N731 {}
enum E732 { a }
funcdef void F733();
typedef int T734;
namespace N735 {}
enum E736 { a }
funcdef void F737();
typedef int T738;
namespace N739 {}
enum E740 { a }
funcdef void F741();
typedef int T742;
namespace N743 {}
enum E744 { a }
funcdef void F745();
typedef int T746;
namespace N747 {}
enum E748 { a }
funcdef void F749();
typedef int T750;
namespace N751 {}
enum E752 { a }
funcdef void F753();
typedef int T754;
namespace N755 {}
enum E756 { a }
funcdef void F757();
typedef int T758;
namespace N759 {}
enum E760 { a }
funcdef void F761();
typedef int T762;
namespace N763 {}
enum E764 { a }
funcdef void F765();
typedef int T766;
namespace N767 {}
enum E768 { a }
funcdef void F769();
typedef int T770;
namespace N771 {}
enum E772 { a }
funcdef void F773();
typedef int T774;
namespace N775 {}
enum E776 { a }
funcdef void F777();
typedef int T778;
namespace N779 {}
enum E780 { a }
funcdef void F781();
typedef int T782;
namespace N783 {}
enum E784 { a }
funcdef void F785();
typedef int T786;
namespace N787 {}
enum E788 { a }
funcdef void F789();
typedef int T790;
namespace N791 {}
enum E792 { a }
funcdef void F793();
typedef int T794;
namespace N795 {}
enum E796 { a }
funcdef void F797();
typedef int T798;
namespace N799 {}
enum E800 { a }
funcdef void F801();
typedef int T802;
namespace N803 {}
enum E804 { a }
funcdef void F805();
typedef int T806;
namespace N807 {}
enum E808 { a }
funcdef void F809();
typedef int T810;
namespace N811 {}
enum E812 { a }
funcdef void F813();
typedef int T814;
namespace N815 {}
enum E816 { a }
funcdef void F817();
typedef int T818;
namespace N819 {}
enum E820 { a }
funcdef void F821();
typedef int T822;
namespace N823 {}
enum E824 { a }
funcdef void F825();
typedef int T826;
namespace N827 {}
enum E828 { a }
funcdef void F829();
typedef int T830;
namespace N831 {}
enum E832 { a }
funcdef void F833();
typedef int T834;
namespace N835 {}
enum E836 { a }
funcdef void F837();
typedef int T838;
namespace N839 {}
enum E840 { a }
funcdef void F841();
typedef int T842;
namespace N843 {}
enum E844 { a }
funcdef void F845();
typedef int T846;
namespace N847 {}
enum E848 { a }
funcdef void F849();
typedef int T850;
namespace N851 {}
enum E852 { a }
funcdef void F853();
typedef int T854;
namespace N855 {}
enum E856 { a }
funcdef void F857();
typedef int T858;
namespace N859 {}
enum E860 { a }
funcdef void F861();
typedef int T862;
namespace N863 {}
enum E864 { a }
funcdef void F865();
typedef int T866;
namespace N867 {}
enum E868 { a }
funcdef void F869();
typedef int T870;
namespace N871 {}
enum E872 { a }
funcdef void F873();
typedef int T874;
namespace N875 {}
enum E876 { a }
funcdef void F877();
typedef int T878;
namespace N879 {}
enum E880 { a }
funcdef void F881();
typedef int T882;
namespace N883 {}
enum E884 { a }
funcdef void F885();
typedef int T886;
namespace N887 {}
enum E888 { a }
funcdef void F889();
typedef int T890;
namespace N891 {}
enum E892 { a }
funcdef void F893();
typedef int T894;
namespace N895 {}
enum E896 { a }
funcdef void F897();
typedef int T898;
namespace N899 {}
enum E900 { a }
funcdef void F901();
typedef int T902;
namespace N903 {}
enum E904 { a }
funcdef void F905();
typedef int T906;
namespace N907 {}
enum E908 { a }
funcdef void F909();
typedef int T910;
namespace N911 {}
enum E912 { a }
funcdef void F913();
typedef int T914;
namespace N915 {}
enum E916 { a }
funcdef void F917();
typedef int T918;
namespace N919 {}
enum E920 { a }
funcdef void F921();
typedef int T922;
namespace N923 {}
enum E924 { a }
funcdef void F925();
typedef int T926;
namespace N927 {}
enum E928 { a }
funcdef void F929();
typedef int T930;
namespace N931 {}
enum E932 { a }
funcdef void F933();
typedef int T934;
namespace N935 {}
enum E936 { a }
funcdef void F937();
typedef int T938;
namespace N939 {}
enum E940 { a }
funcdef void F941();
typedef int T942;
namespace N943 {}
enum E944 { a }
funcdef void F945();
typedef int T946;
namespace N947 {}
enum E948 { a }
funcdef void F949();
typedef int T950;
namespace N951 {}
enum E952 { a }
funcdef void F953();
typedef int T954;
namespace N955 {}
enum E956 { a }
funcdef void F957();
typedef int T958;
namespace N959 {}
enum E960 { a }
funcdef void F961();
typedef int T962;
namespace N963 {}
enum E964 { a }
funcdef void F965();
typedef int T966;
namespace N967 {}
enum E968 { a }
funcdef void F969();
typedef int T970;
namespace N971 {}
enum E972 { a }
funcdef void F973();
typedef int T974;
namespace N975 {}
enum E976 { a }
funcdef void F977();
typedef int T978;
namespace N979 {}
enum E980 { a }
funcdef void F981();
typedef int T982;
namespace N983 {}
enum E984 { a }
funcdef void F985();
typedef int T986;
namespace N987 {}
enum E988 { a }
funcdef void F989();
typedef int T990;
namespace N991 {}
enum E992 { a }
funcdef void F993();
typedef int T994;
namespace N995 {}
enum E996 { a }
funcdef void F997();
typedef int T998;
namespace N999 {}
enum E1000 { a }
funcdef void F1001();
typedef int T1002;
namespace N1003 {}
enum E1004 { a }
funcdef void F1005();
typedef int T1006;
namespace N1007 {}
enum E1008 { a }
funcdef void F1009();
typedef int T1010;
namespace N1011 {}
enum E1012 { a }
funcdef void F1013();
typedef int T1014;
namespace N1015 {}
enum E1016 { a }
funcdef void F1017();
typedef int T1018;
namespace N1019 {}
enum E1020 { a }
funcdef void F1021();
typedef int T1022;
namespace N1023 {}
enum E1024 { a }
funcdef void F1025();
typedef int T1026;
namespace N1027 {}
enum E1028 { a }
funcdef void F1029();
typedef int T1030;
namespace N1031 {}
enum E1032 { a }
funcdef void F1033();
typedef int T1034;
namespace N1035 {}
enum E1036 { a }
funcdef void F1037();
typedef int T1038;
namespace N1039 {}
enum E1040 { a }
funcdef void F1041();
typedef int T1042;
namespace N1043 {}
enum E1044 { a }
funcdef void F1045();
typedef int T1046;
namespace N1047 {}
enum E1048 { a }
funcdef void F1049();
typedef int T1050;
namespace N1051 {}
enum E1052 { a }
funcdef void F1053();
typedef int T1054;
namespace N1055 {}
enum E1056 { a }
funcdef void F1057();
typedef int T1058;
namespace N1059 {}
enum E1060 { a }
funcdef void F1061();
typedef int T1062;
namespace N1063 {}
enum E1064 { a }
funcdef void F1065();
typedef int T1066;
namespace N1067 {}
enum E1068 { a }
funcdef void F1069();
typedef int T1070;
namespace N1071 {}
enum E1072 { a }
funcdef void F1073();
typedef int T1074;
namespace N1075 {}
enum E1076 { a }
funcdef void F1077();
typedef int T1078;
namespace N1079 {}
enum E1080 { a }
funcdef void F1081();
typedef int T1082;
namespace N1083 {}
enum E1084 { a }
funcdef void F1085();
typedef int T1086;
namespace N1087 {}
enum E1088 { a }
funcdef void F1089();
typedef int T1090;
namespace N1091 {}
enum E1092 { a }
funcdef void F1093();
typedef int T1094;
namespace N1095 {}
enum E1096 { a }
funcdef void F1097();
typedef int T1098;
namespace N1099 {}
enum E1100 { a }
funcdef void F1101();
typedef int T1102;
namespace N1103 {}
enum E1104 { a }
funcdef void F1105();
typedef int T1106;
namespace N1107 {}
enum E1108 { a }
funcdef void F1109();
typedef int T1110;
namespace N1111 {}
enum E1112 { a }
funcdef void F1113();
typedef int T1114;
namespace N1115 {}
enum E1116 { a }
funcdef void F1117();
typedef int T1118;
namespace N1119 {}
enum E1120 { a }
funcdef void F1121();
typedef int T1122;
namespace N1123 {}
enum E1124 { a }
funcdef void F1125();
typedef int T1126;
namespace N1127 {}
enum E1128 { a }
funcdef void F1129();
typedef int T1130;
namespace N1131 {}
enum E1132 { a }
funcdef void F1133();
typedef int T1134;
namespace N1135 {}
enum E1136 { a }
funcdef void F1137();
typedef int T1138;
namespace N1139 {}
enum E1140 { a }
funcdef void F1141();
typedef int T1142;
namespace N1143 {}
enum E1144 { a }
funcdef void F1145();
typedef int T1146;
namespace N1147 {}
enum E1148 { a }
funcdef void F1149();
typedef int T1150;
namespace N1151 {}
enum E1152 { a }
funcdef void F1153();
typedef int T1154;
namespace N1155 {}
enum E1156 { a }
funcdef void F1157();
typedef int T1158;
namespace N1159 {}
enum E1160 { a }
funcdef void F1161();
typedef int T1162;
namespace N1163 {}
enum E1164 { a }
funcdef void F1165();
typedef int T1166;
namespace N1167 {}
enum E1168 { a }
funcdef void F1169();
typedef int T1170;
namespace N1171 {}
enum E1172 { a }
funcdef void F1173();
typedef int T1174;
namespace N1175 {}
enum E1176 { a }
funcdef void F1177();
typedef int T1178;
namespace N1179 {}
enum E1180 { a }
funcdef void F1181();
typedef int T1182;
namespace N1183 {}
enum E1184 { a }
funcdef void F1185();
typedef int T1186;
namespace N1187 {}
enum E1188 { a }
funcdef void F1189();
typedef int T1190;
namespace N1191 {}
enum E1192 { a }
funcdef void F1193();
typedef int T1194;
namespace N1195 {}
enum E1196 { a }
funcdef void F1197();
typedef int T1198;
namespace N1199 {}
enum E1200 { a }
funcdef void F1201();
typedef int T1202;
namespace N1203 {}
enum E1204 { a }
funcdef void F1205();
typedef int T1206;
namespace N1207 {}
enum E1208 { a }
funcdef void F1209();
typedef int T1210;
namespace N1211 {}
enum E1212 { a }
funcdef void F1213();
typedef int T1214;
namespace N1215 {}
enum E1216 { a }
funcdef void F1217();
typedef int T1218;
namespace N1219 {}
enum E1220 { a }
funcdef void F1221();
typedef int T1222;
namespace N1223 {}
enum E1224 { a }
funcdef void F1225();
typedef int T1226;
namespace N1227 {}
enum E1228 { a }
funcdef void F1229();
typedef int T1230;
namespace N1231 {}
enum E1232 { a }
funcdef void F1233();
typedef int T1234;
namespace N1235 {}
enum E1236 { a }
funcdef void F1237();
typedef int T1238;
namespace N1239 {}
enum E1240 { a }
funcdef void F1241();
typedef int T1242;
namespace N1243 {}
enum E1244 { a }
funcdef void F1245();
typedef int T1246;
namespace N1247 {}
enum E1248 { a }
funcdef void F1249();
typedef int T1250;
namespace N1251 {}
enum E1252 { a }
funcdef void F1253();
typedef int T1254;
namespace N1255 {}
enum E1256 { a }
funcdef void F1257();
typedef int T1258;
namespace N1259 {}
enum E1260 { a }
funcdef void F1261();
typedef int T1262;
namespace N1263 {}
enum E1264 { a }
funcdef void F1265();
typedef int T1266;
namespace N1267 {}
enum E1268 { a }
funcdef void F1269();
typedef int T1270;
namespace N1271 {}
enum E1272 { a }
funcdef void F1273();
typedef int T1274;
namespace N1275 {}
enum E1276 { a }
funcdef void F1277();
typedef int T1278;
namespace N1279 {}
enum E1280 { a }
funcdef void F1281();
typedef int T1282;
namespace N1283 {}
enum E1284 { a }
funcdef void F1285();
typedef int T1286;
namespace N1287 {}
enum E1288 { a }
funcdef void F1289();
typedef int T1290;
namespace N1291 {}
enum E1292 { a }
funcdef void F1293();
typedef int T1294;
namespace N1295 {}
enum E1296 { a }
funcdef void F1297();
typedef int T1298;
namespace N1299 {}
enum E1300 { a }
funcdef void F1301();
typedef int T1302;
namespace N1303 {}
enum E1304 { a }
funcdef void F1305();
typedef int T1306;
namespace N1307 {}
enum E1308 { a }
funcdef void F1309();
typedef int T1310;
namespace N1311 {}
enum E1312 { a }
funcdef void F1313();
typedef int T1314;
namespace N1315 {}
enum E1316 { a }
funcdef void F1317();
typedef int T1318;
namespace N1319 {}
enum E1320 { a }
funcdef void F1321();
typedef int T1322;
namespace N1323 {}
enum E1324 { a }
funcdef void F1325();
typedef int T1326;
namespace N1327 {}
enum E1328 { a }
funcdef void F1329();
typedef int T1330;
namespace N1331 {}
enum E1332 { a }
funcdef void F1333();
typedef int T1334;
namespace N1335 {}
enum E1336 { a }
funcdef void F1337();
typedef int T1338;
namespace N1339 {}
enum E1340 { a }
funcdef void F1341();
typedef int T1342;
namespace N1343 {}
enum E1344 { a }
funcdef void F1345();
typedef int T1346;
namespace N1347 {}
enum E1348 { a }
funcdef void F1349();
typedef int T1350;
namespace N1351 {}
enum E1352 { a }
funcdef void F1353();
typedef int T1354;
namespace N1355 {}
enum E1356 { a }
funcdef void F1357();
typedef int T1358;
namespace N1359 {}
enum E1360 { a }
funcdef void F1361();
typedef int T1362;
namespace N1363 {}
enum E1364 { a }
funcdef void F1365();
typedef int T1366;
namespace N1367 {}
enum E1368 { a }
funcdef void F1369();
typedef int T1370;
namespace N1371 {}
enum E1372 { a }
funcdef void F1373();
typedef int T1374;
namespace N1375 {}
enum E1376 { a }
funcdef void F1377();
typedef int T1378;
namespace N1379 {}
enum E1380 { a }
funcdef void F1381();
typedef int T1382;
namespace N1383 {}
enum E1384 { a }
funcdef void F1385();
typedef int T1386;
namespace N1387 {}
enum E1388 { a }
funcdef void F1389();
typedef int T1390;
namespace N1391 {}
enum E1392 { a }
funcdef void F1393();
typedef int T1394;
namespace N1395 {}
enum E1396 { a }
funcdef void F1397();
typedef int T1398;
namespace N1399 {}
enum E1400 { a }
funcdef void F1401();
typedef int T1402;
namespace N1403 {}
enum E1404 { a }
funcdef void F1405();
typedef int T1406;
namespace N1407 {}
enum E1408 { a }
funcdef void F1409();
typedef int T1410;
namespace N1411 {}
enum E1412 { a }
funcdef void F1413();
typedef int T1414;
namespace N1415 {}
enum E1416 { a }
funcdef void F1417();
typedef int T1418;
namespace N1419 {}
enum E1420 { a }
funcdef void F1421();
typedef int T1422;
namespace N1423 {}
enum E1424 { a }
funcdef void F1425();
typedef int T1426;
namespace N1427 {}
enum E1428 { a }
funcdef void F1429();
typedef int T1430;
namespace N1431 {}
enum E1432 { a }
funcdef void F1433();
typedef int T1434;
namespace N1435 {}
enum E1436 { a }
funcdef void F1437();
typedef int T1438;
namespace N1439 {}
enum E1440 { a }
funcdef void F1441();
typedef int T1442;
namespace N1443 {}
enum E1444 { a }
funcdef void F1445();
typedef int T1446;
namespace N1447 {}
enum E1448 { a }
funcdef void F1449();
typedef int T1450;
namespace N1451 {}
enum E1452 { a }
funcdef void F1453();
typedef int T1454;
namespace N1455 {}
enum E1456 { a }
funcdef void F1457();
typedef int T1458;
namespace N1459 {}
enum E1460 { a }
funcdef void F1461();
typedef int T1462;
namespace N1463 {}
enum E1464 { a }
funcdef void F1465();
typedef int T1466;
namespace N1467 {}
enum E1468 { a }
funcdef void F1469();
typedef int T1470;
namespace N1471 {}
enum E1472 { a }
funcdef void F1473();
typedef int T1474;
namespace N1475 {}
enum E1476 { a }
funcdef void F1477();
typedef int T1478;
namespace N1479 {}
enum E1480 { a }
funcdef void F1481();
typedef int T1482;
namespace N1483 {}
enum E1484 { a }
funcdef void F1485();
typedef int T1486;
namespace N1487 {}
enum E1488 { a }
funcdef void F1489();
typedef int T1490;
namespace N1491 {}
enum E1492 { a }
funcdef void F1493();
typedef int T1494;
namespace N1495 {}
enum E1496 { a }
funcdef void F1497();
typedef int T1498;
namespace N1499 {}
enum E1500 { a }
funcdef void F1501();
typedef int T1502;
namespace N1503 {}
enum E1504 { a }
funcdef void F1505();
typedef int T1506;
namespace N1507 {}
enum E1508 { a }
funcdef void F1509();
typedef int T1510;
namespace N1511 {}
enum E1512 { a }
funcdef void F1513();
typedef int T1514;
namespace N1515 {}
enum E1516 { a }
funcdef void F1517();
typedef int T1518;
namespace N1519 {}
enum E1520 { a }
funcdef void F1521();
typedef int T1522;
namespace N1523 {}
enum E1524 { a }
funcdef void F1525();
typedef int T1526;
namespace N1527 {}
enum E1528 { a }
funcdef void F1529();
typedef int T1530;
namespace N1531 {}
enum E1532 { a }
funcdef void F1533();
typedef int T1534;
namespace N1535 {}
enum E1536 { a }
funcdef void F1537();
typedef int T1538;
namespace N1539 {}
enum E1540 { a }
funcdef void F1541();
typedef int T1542;
namespace N1543 {}
enum E1544 { a }
funcdef void F1545();
typedef int T1546;
namespace N1547 {}
enum E1548 { a }
funcdef void F1549();
typedef int T1550;
namespace N1551 {}
enum E1552 { a }
funcdef void F1553();
typedef int T1554;
namespace N1555 {}
enum E1556 { a }
funcdef void F1557();
typedef int T1558;
namespace N1559 {}
enum E1560 { a }
funcdef void F1561();
typedef int T1562;
namespace N1563 {}
enum E1564 { a }
funcdef void F1565();
typedef int T1566;
namespace N1567 {}
enum E1568 { a }
funcdef void F1569();
typedef int T1570;
namespace N1571 {}
enum E1572 { a }
funcdef void F1573();
typedef int T1574;
namespace N1575 {}
enum E1576 { a }
funcdef void F1577();
typedef int T1578;
namespace N1579 {}
enum E1580 { a }
funcdef void F1581();
typedef int T1582;
namespace N1583 {}
enum E1584 { a }
funcdef void F1585();
typedef int T1586;
namespace N1587 {}
enum E1588 { a }
funcdef void F1589();
typedef int T1590;
namespace N1591 {}
enum E1592 { a }
funcdef void F1593();
typedef int T1594;
namespace N1595 {}
enum E1596 { a }
funcdef void F1597();
typedef int T1598;
namespace N1599 {}
enum E1600 { a }
funcdef void F1601();
typedef int T1602;
namespace N1603 {}
enum E1604 { a }
funcdef void F1605();
typedef int T1606;
namespace N1607 {}
enum E1608 { a }
funcdef void F1609();
typedef int T1610;
namespace N1611 {}
enum E1612 { a }
funcdef void F1613();
typedef int T1614;
namespace N1615 {}
enum E1616 { a }
funcdef void F1617();
typedef int T1618;
namespace N1619 {}
enum E1620 { a }
funcdef void F1621();
typedef int T1622;
namespace N1623 {}
enum E1624 { a }
funcdef void F1625();
typedef int T1626;
namespace N1627 {}
enum E1628 { a }
funcdef void F1629();
typedef int T1630;
namespace N1631 {}
enum E1632 { a }
funcdef void F1633();
typedef int T1634;
namespace N1635 {}
enum E1636 { a }
funcdef void F1637();
typedef int T1638;
namespace N1639 {}
enum E1640 { a }
funcdef void F1641();
typedef int T1642;
namespace N1643 {}
enum E1644 { a }
funcdef void F1645();
typedef int T1646;
namespace N1647 {}
enum E1648 { a }
funcdef void F1649();
typedef int T1650;
namespace N1651 {}
enum E1652 { a }
funcdef void F1653();
typedef int T1654;
namespace N1655 {}
enum E1656 { a }
funcdef void F1657();
typedef int T1658;
namespace N1659 {}
enum E1660 { a }
funcdef void F1661();
typedef int T1662;
namespace N1663 {}
enum E1664 { a }
funcdef void F1665();
typedef int T1666;
namespace N1667 {}
enum E1668 { a }
funcdef void F1669();
typedef int T1670;
namespace N1671 {}
enum E1672 { a }
funcdef void F1673();
typedef int T1674;
namespace N1675 {}
enum E1676 { a }
funcdef void F1677();
typedef int T1678;
namespace N1679 {}
enum E1680 { a }
funcdef void F1681();
typedef int T1682;
namespace N1683 {}
enum E1684 { a }
funcdef void F1685();
typedef int T1686;
namespace N1687 {}
enum E1688 { a }
funcdef void F1689();
typedef int T1690;
namespace N1691 {}
enum E1692 { a }
funcdef void F1693();
typedef int T1694;
namespace N1695 {}
enum E1696 { a }
funcdef void F1697();
typedef int T1698;
namespace N1699 {}
enum E1700 { a }
funcdef void F1701();
typedef int T1702;
namespace N1703 {}
enum E1704 { a }
funcdef void F1705();
typedef int T1706;
namespace N1707 {}
enum E1708 { a }
funcdef void F1709();
typedef int T1710;
namespace N1711 {}
enum E1712 { a }
funcdef void F1713();
typedef int T1714;
namespace N1715 {}
enum E1716 { a }
funcdef void F1717();
typedef int T1718;
namespace N1719 {}
enum E1720 { a }
funcdef void F1721();
typedef int T1722;
namespace N1723 {}
enum E1724 { a }
funcdef void F1725();
typedef int T1726;
namespace N1727 {}
enum E1728 { a }
funcdef void F1729();
typedef int T1730;
namespace N1731 {}
enum E1732 { a }
funcdef void F1733();
typedef int T1734;
namespace N1735 {}
enum E1736 { a }
funcdef void F1737();
typedef int T1738;
namespace N1739 {}
enum E1740 { a }
funcdef void F1741();
typedef int T1742;
namespace N1743 {}
enum E1744 { a }
funcdef void F1745();
typedef int T1746;
namespace N1747 {}
enum E1748 { a }
funcdef void F1749();
typedef int T1750;
namespace N1751 {}
enum E1752 { a }
funcdef void F1753();
typedef int T1754;
namespace N1755 {}
enum E1756 { a }
funcdef void F1757();
typedef int T1758;
namespace N1759 {}
enum E1760 { a }
funcdef void F1761();
typedef int T1762;
namespace N1763 {}
enum E1764 { a }
funcdef void F1765();
typedef int T1766;
namespace N1767 {}
enum E1768 { a }
funcdef void F1769();
typedef int T1770;
namespace N1771 {}
enum E1772 { a }
funcdef void F1773();
typedef int T1774;
namespace N1775 {}
enum E1776 { a }
funcdef void F1777();
typedef int T1778;
namespace N1779 {}
enum E1780 { a }
funcdef void F1781();
typedef int T1782;
namespace N1783 {}
enum E1784 { a }
funcdef void F1785();
typedef int T1786;
namespace N1787 {}
enum E1788 { a }
funcdef void F1789();
typedef int T1790;
namespace N1791 {}
enum E1792 { a }
funcdef void F1793();
typedef int T1794;
namespace N1795 {}
enum E1796 { a }
funcdef void F1797();
typedef int T1798;
namespace N1799 {}
enum E1800 { a }
funcdef void F1801();
typedef int T1802;
namespace N1803 {}
enum E1804 { a }
funcdef void F1805();
typedef int T1806;
namespace N1807 {}
enum E1808 { a }
funcdef void F1809();
typedef int T1810;
namespace N1811 {}
enum E1812 { a }
funcdef void F1813();
typedef int T1814;
namespace N1815 {}
enum E1816 { a }
funcdef void F1817();
typedef int T1818;
namespace N1819 {}
enum E1820 { a }
funcdef void F1821();
typedef int T1822;
namespace N1823 {}
enum E1824 { a }
funcdef void F1825();
typedef int T1826;
namespace N1827 {}
enum E1828 { a }
funcdef void F1829();
typedef int T1830;
namespace N1831 {}
enum E1832 { a }
funcdef void F1833();
typedef int T1834;
namespace N1835 {}
enum E1836 { a }
funcdef void F1837();
typedef int T1838;
namespace N1839 {}
enum E1840 { a }
funcdef void F1841();
typedef int T1842;
namespace N1843 {}
enum E1844 { a }
funcdef void F1845();
typedef int T1846;
namespace N1847 {}
enum E1848 { a }
funcdef void F1849();
typedef int T1850;
namespace N1851 {}
enum E1852 { a }
funcdef void F1853();
typedef int T1854;
namespace N1855 {}
enum E1856 { a }
funcdef void F1857();
typedef int T1858;
namespace N1859 {}
enum E1860 { a }
funcdef void F1861();
typedef int T1862;
namespace N1863 {}
enum E1864 { a }
funcdef void F1865();
typedef int T1866;
namespace N1867 {}
enum E1868 { a }
funcdef void F1869();
typedef int T1870;
namespace N1871 {}
enum E1872 { a }
funcdef void F1873();
typedef int T1874;
namespace N1875 {}
enum E1876 { a }
funcdef void F1877();
typedef int T1878;
namespace N1879 {}
enum E1880 { a }
funcdef void F1881();
typedef int T1882;
namespace N1883 {}
enum E1884 { a }
funcdef void F1885();
typedef int T1886;
namespace N1887 {}
enum E1888 { a }
funcdef void F1889();
typedef int T1890;
namespace N1891 {}
enum E1892 { a }
funcdef void F1893();
typedef int T1894;
namespace N1895 {}
enum E1896 { a }
funcdef void F1897();
typedef int T1898;
namespace N1899 {}
enum E1900 { a }
funcdef void F1901();
typedef int T1902;
namespace N1903 {}
enum E1904 { a }
funcdef void F1905();
typedef int T1906;
namespace N1907 {}
enum E1908 { a }
funcdef void F1909();
typedef int T1910;
namespace N1911 {}
enum E1912 { a }
funcdef void F1913();
typedef int T1914;
namespace N1915 {}
enum E1916 { a }
funcdef void F1917();
typedef int T1918;
namespace N1919 {}
enum E1920 { a }
funcdef void F1921();
typedef int T1922;
namespace N1923 {}
enum E1924 { a }
funcdef void F1925();
typedef int T1926;
namespace N1927 {}
enum E1928 { a }
funcdef void F1929();
typedef int T1930;
namespace N1931 {}
enum E1932 { a }
funcdef void F1933();
typedef int T1934;
namespace N1935 {}
enum E1936 { a }
funcdef void F1937();
typedef int T1938;
namespace N1939 {}
enum E1940 { a }
funcdef void F1941();
typedef int T1942;
namespace N1943 {}
enum E1944 { a }
funcdef void F1945();
typedef int T1946;
namespace N1947 {}
enum E1948 { a }
funcdef void F1949();
typedef int T1950;
namespace N1951 {}
enum E1952 { a }
funcdef void F1953();
typedef int T1954;
namespace N1955 {}
enum E1956 { a }
funcdef void F1957();
typedef int T1958;
namespace N1959 {}
enum E1960 { a }
funcdef void F1961();
typedef int T1962;
namespace N1963 {}
enum E1964 { a }
funcdef void F1965();
typedef int T1966;
namespace N1967 {}
enum E1968 { a }
funcdef void F1969();
typedef int T1970;
namespace N1971 {}
enum E1972 { a }
funcdef void F1973();
typedef int T1974;
namespace N1975 {}
enum E1976 { a }
funcdef void F1977();
typedef int T1978;
namespace N1979 {}
enum E1980 { a }
funcdef void F1981();
typedef int T1982;
namespace N1983 {}
enum E1984 { a }
funcdef void F1985();
typedef int T1986;
namespace N1987 {}
enum E1988 { a }
funcdef void F1989();
typedef int T1990;
namespace N1991 {}
enum E1992 { a }
funcdef void F1993();
typedef int T1994;
namespace N1995 {}
enum E1996 { a }
funcdef void F1997();
typedef int T1998;
namespace N1999 {}
enum E2000 { a }
funcdef void F2001();
typedef int T2002;
namespace N2003 {}
enum E2004 { a }
funcdef void F2005();
typedef int T2006;
namespace N2007 {}
enum E2008 { a }
funcdef void F2009();
typedef int T2010;
namespace N2011 {}
enum E2012 { a }
funcdef void F2013();
typedef int T2014;
namespace N2015 {}
enum E2016 { a }
funcdef void F2017();
typedef int T2018;
namespace N2019 {}
enum E2020 { a }
funcdef void F2021();
typedef int T2022;
namespace N2023 {}
enum E2024 { a }
funcdef void F2025();
typedef int T2026;
namespace N2027 {}
enum E2028 { a }
funcdef void F2029();
typedef int T2030;
namespace N2031 {}
enum E2032 { a }
funcdef void F2033();
typedef int T2034;
namespace N2035 {}
enum E2036 { a }
funcdef void F2037();
typedef int T2038;
namespace N2039 {}
enum E2040 { a }
funcdef void F2041();
typedef int T2042;
namespace N2043 {}
enum E2044 { a }
funcdef void F2045();
typedef int T2046;
namespace N2047 {}
enum E2048 { a }
funcdef void F2049();
typedef int T2050;
namespace N2051 {}
enum E2052 { a }
funcdef void F2053();
typedef int T2054;
namespace N2055 {}
enum E2056 { a }
funcdef void F2057();
typedef int T2058;
namespace N2059 {}
enum E2060 { a }
funcdef void F2061();
typedef int T2062;
namespace N2063 {}
enum E2064 { a }
funcdef void F2065();
typedef int T2066;
namespace N2067 {}
enum E2068 { a }
funcdef void F2069();
typedef int T2070;
namespace N2071 {}
enum E2072 { a }
funcdef void F2073();
typedef int T2074;
namespace N2075 {}
enum E2076 { a }
funcdef void F2077();
typedef int T2078;
namespace N2079 {}
enum E2080 { a }
funcdef void F2081();
typedef int T2082;
namespace N2083 {}
enum E2084 { a }
funcdef void F2085();
typedef int T2086;
namespace N2087 {}
enum E2088 { a }
funcdef void F2089();
typedef int T2090;
namespace N2091 {}
enum E2092 { a }
funcdef void F2093();
typedef int T2094;
namespace N2095 {}
enum E2096 { a }
funcdef void F2097();
typedef int T2098;
namespace N2099 {}
void onCreate() {}
