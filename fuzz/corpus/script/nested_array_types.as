class C0 {}
array<array<array<array<array<array<array<array<C0@>@>@>@>@>@>@>@> v0;
class C1 {}
array<array<array<array<array<array<array<array<C1@>@>@>@>@>@>@>@> v1;
class C2 {}
array<array<array<array<array<array<array<array<C2@>@>@>@>@>@>@>@> v2;
class C3 {}
array<array<array<array<array<array<array<array<C3@>@>@>@>@>@>@>@> v3;
class C4 {}
array<array<array<array<array<array<array<array<C4@>@>@>@>@>@>@>@> v4;
class C5 {}
array<array<array<array<array<array<array<array<C5@>@>@>@>@>@>@>@> v5;
class C6 {}
array<array<array<array<array<array<array<array<C6@>@>@>@>@>@>@>@> v6;
class C7 {}
array<array<array<array<array<array<array<array<C7@>@>@>@>@>@>@>@> v7;
class C8 {}
array<array<array<array<array<array<array<array<C8@>@>@>@>@>@>@>@> v8;
class C9 {}
array<array<array<array<array<array<array<array<C9@>@>@>@>@>@>@>@> v9;
class C10 {}
array<array<array<array<array<array<array<array<C10@>@>@>@>@>@>@>@> v10;
class C11 {}
array<array<array<array<array<array<array<array<C11@>@>@>@>@>@>@>@> v11;
class C12 {}
array<array<array<array<array<array<array<array<C12@>@>@>@>@>@>@>@> v12;
class C13 {}
array<array<array<array<array<array<array<array<C13@>@>@>@>@>@>@>@> v13;
class C14 {}
array<array<array<array<array<array<array<array<C14@>@>@>@>@>@>@>@> v14;
class C15 {}
array<array<array<array<array<array<array<array<C15@>@>@>@>@>@>@>@> v15;
class C16 {}
array<array<array<array<array<array<array<array<C16@>@>@>@>@>@>@>@> v16;
class C17 {}
array<array<array<array<array<array<array<array<C17@>@>@>@>@>@>@>@> v17;
class C18 {}
array<array<array<array<array<array<array<array<C18@>@>@>@>@>@>@>@> v18;
class C19 {}
array<array<array<array<array<array<array<array<C19@>@>@>@>@>@>@>@> v19;
class C20 {}
array<array<array<array<array<array<array<array<C20@>@>@>@>@>@>@>@> v20;
class C21 {}
array<array<array<array<array<array<array<array<C21@>@>@>@>@>@>@>@> v21;
class C22 {}
array<array<array<array<array<array<array<array<C22@>@>@>@>@>@>@>@> v22;
class C23 {}
array<array<array<array<array<array<array<array<C23@>@>@>@>@>@>@>@> v23;
class C24 {}
array<array<array<array<array<array<array<array<C24@>@>@>@>@>@>@>@> v24;
class C25 {}
array<array<array<array<array<array<array<array<C25@>@>@>@>@>@>@>@> v25;
class C26 {}
array<array<array<array<array<array<array<array<C26@>@>@>@>@>@>@>@> v26;
class C27 {}
array<array<array<array<array<array<array<array<C27@>@>@>@>@>@>@>@> v27;
class C28 {}
array<array<array<array<array<array<array<array<C28@>@>@>@>@>@>@>@> v28;
class C29 {}
array<array<array<array<array<array<array<array<C29@>@>@>@>@>@>@>@> v29;
class C30 {}
array<array<array<array<array<array<array<array<C30@>@>@>@>@>@>@>@> v30;
class C31 {}
array<array<array<array<array<array<array<array<C31@>@>@>@>@>@>@>@> v31;
class C32 {}
array<array<array<array<array<array<array<array<C32@>@>@>@>@>@>@>@> v32;
class C33 {}
array<array<array<array<array<array<array<array<C33@>@>@>@>@>@>@>@> v33;
class C34 {}
array<array<array<array<array<array<array<array<C34@>@>@>@>@>@>@>@> v34;
class C35 {}
array<array<array<array<array<array<array<array<C35@>@>@>@>@>@>@>@> v35;
class C36 {}
array<array<array<array<array<array<array<array<C36@>@>@>@>@>@>@>@> v36;
class C37 {}
array<array<array<array<array<array<array<array<C37@>@>@>@>@>@>@>@> v37;
class C38 {}
array<array<array<array<array<array<array<array<C38@>@>@>@>@>@>@>@> v38;
class C39 {}
array<array<array<array<array<array<array<array<C39@>@>@>@>@>@>@>@> v39;
class C40 {}
array<array<array<array<array<array<array<array<C40@>@>@>@>@>@>@>@> v40;
class C41 {}
array<array<array<array<array<array<array<array<C41@>@>@>@>@>@>@>@> v41;
class C42 {}
array<array<array<array<array<array<array<array<C42@>@>@>@>@>@>@>@> v42;
class C43 {}
array<array<array<array<array<array<array<array<C43@>@>@>@>@>@>@>@> v43;
class C44 {}
array<array<array<array<array<array<array<array<C44@>@>@>@>@>@>@>@> v44;
class C45 {}
array<array<array<array<array<array<array<array<C45@>@>@>@>@>@>@>@> v45;
class C46 {}
array<array<array<array<array<array<array<array<C46@>@>@>@>@>@>@>@> v46;
class C47 {}
array<array<array<array<array<array<array<array<C47@>@>@>@>@>@>@>@> v47;
class C48 {}
array<array<array<array<array<array<array<array<C48@>@>@>@>@>@>@>@> v48;
class C49 {}
array<array<array<array<array<array<array<array<C49@>@>@>@>@>@>@>@> v49;
class C50 {}
array<array<array<array<array<array<array<array<C50@>@>@>@>@>@>@>@> v50;
class C51 {}
array<array<array<array<array<array<array<array<C51@>@>@>@>@>@>@>@> v51;
class C52 {}
array<array<array<array<array<array<array<array<C52@>@>@>@>@>@>@>@> v52;
class C53 {}
array<array<array<array<array<array<array<array<C53@>@>@>@>@>@>@>@> v53;
class C54 {}
array<array<array<array<array<array<array<array<C54@>@>@>@>@>@>@>@> v54;
class C55 {}
array<array<array<array<array<array<array<array<C55@>@>@>@>@>@>@>@> v55;
class C56 {}
array<array<array<array<array<array<array<array<C56@>@>@>@>@>@>@>@> v56;
class C57 {}
array<array<array<array<array<array<array<array<C57@>@>@>@>@>@>@>@> v57;
class C58 {}
array<array<array<array<array<array<array<array<C58@>@>@>@>@>@>@>@> v58;
class C59 {}
array<array<array<array<array<array<array<array<C59@>@>@>@>@>@>@>@> v59;
class C60 {}
array<array<array<array<array<array<array<array<C60@>@>@>@>@>@>@>@> v60;
class C61 {}
array<array<array<array<array<array<array<array<C61@>@>@>@>@>@>@>@> v61;
class C62 {}
array<array<array<array<array<array<array<array<C62@>@>@>@>@>@>@>@> v62;
class C63 {}
array<array<array<array<array<array<array<array<C63@>@>@>@>@>@>@>@> v63;
class C64 {}
array<array<array<array<array<array<array<array<C64@>@>@>@>@>@>@>@> v64;
class C65 {}
array<array<array<array<array<array<array<array<C65@>@>@>@>@>@>@>@> v65;
class C66 {}
array<array<array<array<array<array<array<array<C66@>@>@>@>@>@>@>@> v66;
class C67 {}
array<array<array<array<array<array<array<array<C67@>@>@>@>@>@>@>@> v67;
class C68 {}
array<array<array<array<array<array<array<array<C68@>@>@>@>@>@>@>@> v68;
class C69 {}
array<array<array<array<array<array<array<array<C69@>@>@>@>@>@>@>@> v69;
class C70 {}
array<array<array<array<array<array<array<array<C70@>@>@>@>@>@>@>@> v70;
class C71 {}
array<array<array<array<array<array<array<array<C71@>@>@>@>@>@>@>@> v71;
class C72 {}
array<array<array<array<array<array<array<array<C72@>@>@>@>@>@>@>@> v72;
class C73 {}
array<array<array<array<array<array<array<array<C73@>@>@>@>@>@>@>@> v73;
class C74 {}
array<array<array<array<array<array<array<array<C74@>@>@>@>@>@>@>@> v74;
class C75 {}
array<array<array<array<array<array<array<array<C75@>@>@>@>@>@>@>@> v75;
class C76 {}
array<array<array<array<array<array<array<array<C76@>@>@>@>@>@>@>@> v76;
class C77 {}
array<array<array<array<array<array<array<array<C77@>@>@>@>@>@>@>@> v77;
class C78 {}
array<array<array<array<array<array<array<array<C78@>@>@>@>@>@>@>@> v78;
class C79 {}
array<array<array<array<array<array<array<array<C79@>@>@>@>@>@>@>@> v79;
class C80 {}
array<array<array<array<array<array<array<array<C80@>@>@>@>@>@>@>@> v80;
class C81 {}
array<array<array<array<array<array<array<array<C81@>@>@>@>@>@>@>@> v81;
class C82 {}
array<array<array<array<array<array<array<array<C82@>@>@>@>@>@>@>@> v82;
class C83 {}
array<array<array<array<array<array<array<array<C83@>@>@>@>@>@>@>@> v83;
class C84 {}
array<array<array<array<array<array<array<array<C84@>@>@>@>@>@>@>@> v84;
class C85 {}
array<array<array<array<array<array<array<array<C85@>@>@>@>@>@>@>@> v85;
class C86 {}
array<array<array<array<array<array<array<array<C86@>@>@>@>@>@>@>@> v86;
class C87 {}
array<array<array<array<array<array<array<array<C87@>@>@>@>@>@>@>@> v87;
class C88 {}
array<array<array<array<array<array<array<array<C88@>@>@>@>@>@>@>@> v88;
class C89 {}
array<array<array<array<array<array<array<array<C89@>@>@>@>@>@>@>@> v89;
class C90 {}
array<array<array<array<array<array<array<array<C90@>@>@>@>@>@>@>@> v90;
class C91 {}
array<array<array<array<array<array<array<array<C91@>@>@>@>@>@>@>@> v91;
class C92 {}
array<array<array<array<array<array<array<array<C92@>@>@>@>@>@>@>@> v92;
class C93 {}
array<array<array<array<array<array<array<array<C93@>@>@>@>@>@>@>@> v93;
class C94 {}
array<array<array<array<array<array<array<array<C94@>@>@>@>@>@>@>@> v94;
class C95 {}
array<array<array<array<array<array<array<array<C95@>@>@>@>@>@>@>@> v95;
class C96 {}
array<array<array<array<array<array<array<array<C96@>@>@>@>@>@>@>@> v96;
class C97 {}
array<array<array<array<array<array<array<array<C97@>@>@>@>@>@>@>@> v97;
class C98 {}
array<array<array<array<array<array<array<array<C98@>@>@>@>@>@>@>@> v98;
class C99 {}
array<array<array<array<array<array<array<array<C99@>@>@>@>@>@>@>@> v99;
class C100 {}
array<array<array<array<array<array<array<array<C100@>@>@>@>@>@>@>@> v100;
class C101 {}
array<array<array<array<array<array<array<array<C101@>@>@>@>@>@>@>@> v101;
class C102 {}
array<array<array<array<array<array<array<array<C102@>@>@>@>@>@>@>@> v102;
class C103 {}
array<array<array<array<array<array<array<array<C103@>@>@>@>@>@>@>@> v103;
class C104 {}
array<array<array<array<array<array<array<array<C104@>@>@>@>@>@>@>@> v104;
class C105 {}
array<array<array<array<array<array<array<array<C105@>@>@>@>@>@>@>@> v105;
class C106 {}
array<array<array<array<array<array<array<array<C106@>@>@>@>@>@>@>@> v106;
class C107 {}
array<array<array<array<array<array<array<array<C107@>@>@>@>@>@>@>@> v107;
class C108 {}
array<array<array<array<array<array<array<array<C108@>@>@>@>@>@>@>@> v108;
class C109 {}
array<array<array<array<array<array<array<array<C109@>@>@>@>@>@>@>@> v109;
class C110 {}
array<array<array<array<array<array<array<array<C110@>@>@>@>@>@>@>@> v110;
class C111 {}
array<array<array<array<array<array<array<array<C111@>@>@>@>@>@>@>@> v111;
class C112 {}
array<array<array<array<array<array<array<array<C112@>@>@>@>@>@>@>@> v112;
class C113 {}
array<array<array<array<array<array<array<array<C113@>@>@>@>@>@>@>@> v113;
class C114 {}
array<array<array<array<array<array<array<array<C114@>@>@>@>@>@>@>@> v114;
class C115 {}
array<array<array<array<array<array<array<array<C115@>@>@>@>@>@>@>@> v115;
class C116 {}
array<array<array<array<array<array<array<array<C116@>@>@>@>@>@>@>@> v116;
class C117 {}
array<array<array<array<array<array<array<array<C117@>@>@>@>@>@>@>@> v117;
class C118 {}
array<array<array<array<array<array<array<array<C118@>@>@>@>@>@>@>@> v118;
class C119 {}
array<array<array<array<array<array<array<array<C119@>@>@>@>@>@>@>@> v119;
class C120 {}
array<array<array<array<array<array<array<array<C120@>@>@>@>@>@>@>@> v120;
class C121 {}
array<array<array<array<array<array<array<array<C121@>@>@>@>@>@>@>@> v121;
class C122 {}
array<array<array<array<array<array<array<array<C122@>@>@>@>@>@>@>@> v122;
class C123 {}
array<array<array<array<array<array<array<array<C123@>@>@>@>@>@>@>@> v123;
class C124 {}
array<array<array<array<array<array<array<array<C124@>@>@>@>@>@>@>@> v124;
class C125 {}
array<array<array<array<array<array<array<array<C125@>@>@>@>@>@>@>@> v125;
class C126 {}
array<array<array<array<array<array<array<array<C126@>@>@>@>@>@>@>@> v126;
class C127 {}
array<array<array<array<array<array<array<array<C127@>@>@>@>@>@>@>@> v127;
class C128 {}
array<array<array<array<array<array<array<array<C128@>@>@>@>@>@>@>@> v128;
class C129 {}
array<array<array<array<array<array<array<array<C129@>@>@>@>@>@>@>@> v129;
class C130 {}
array<array<array<array<array<array<array<array<C130@>@>@>@>@>@>@>@> v130;
class C131 {}
array<array<array<array<array<array<array<array<C131@>@>@>@>@>@>@>@> v131;
class C132 {}
array<array<array<array<array<array<array<array<C132@>@>@>@>@>@>@>@> v132;
class C133 {}
array<array<array<array<array<array<array<array<C133@>@>@>@>@>@>@>@> v133;
class C134 {}
array<array<array<array<array<array<array<array<C134@>@>@>@>@>@>@>@> v134;
class C135 {}
array<array<array<array<array<array<array<array<C135@>@>@>@>@>@>@>@> v135;
class C136 {}
array<array<array<array<array<array<array<array<C136@>@>@>@>@>@>@>@> v136;
class C137 {}
array<array<array<array<array<array<array<array<C137@>@>@>@>@>@>@>@> v137;
class C138 {}
array<array<array<array<array<array<array<array<C138@>@>@>@>@>@>@>@> v138;
class C139 {}
array<array<array<array<array<array<array<array<C139@>@>@>@>@>@>@>@> v139;
class C140 {}
array<array<array<array<array<array<array<array<C140@>@>@>@>@>@>@>@> v140;
class C141 {}
array<array<array<array<array<array<array<array<C141@>@>@>@>@>@>@>@> v141;
class C142 {}
array<array<array<array<array<array<array<array<C142@>@>@>@>@>@>@>@> v142;
class C143 {}
array<array<array<array<array<array<array<array<C143@>@>@>@>@>@>@>@> v143;
class C144 {}
array<array<array<array<array<array<array<array<C144@>@>@>@>@>@>@>@> v144;
class C145 {}
array<array<array<array<array<array<array<array<C145@>@>@>@>@>@>@>@> v145;
class C146 {}
array<array<array<array<array<array<array<array<C146@>@>@>@>@>@>@>@> v146;
class C147 {}
array<array<array<array<array<array<array<array<C147@>@>@>@>@>@>@>@> v147;
class C148 {}
array<array<array<array<array<array<array<array<C148@>@>@>@>@>@>@>@> v148;
class C149 {}
array<array<array<array<array<array<array<array<C149@>@>@>@>@>@>@>@> v149;
class C150 {}
array<array<array<array<array<array<array<array<C150@>@>@>@>@>@>@>@> v150;
class C151 {}
array<array<array<array<array<array<array<array<C151@>@>@>@>@>@>@>@> v151;
class C152 {}
array<array<array<array<array<array<array<array<C152@>@>@>@>@>@>@>@> v152;
class C153 {}
array<array<array<array<array<array<array<array<C153@>@>@>@>@>@>@>@> v153;
class C154 {}
array<array<array<array<array<array<array<array<C154@>@>@>@>@>@>@>@> v154;
class C155 {}
array<array<array<array<array<array<array<array<C155@>@>@>@>@>@>@>@> v155;
class C156 {}
array<array<array<array<array<array<array<array<C156@>@>@>@>@>@>@>@> v156;
class C157 {}
array<array<array<array<array<array<array<array<C157@>@>@>@>@>@>@>@> v157;
class C158 {}
array<array<array<array<array<array<array<array<C158@>@>@>@>@>@>@>@> v158;
class C159 {}
array<array<array<array<array<array<array<array<C159@>@>@>@>@>@>@>@> v159;
class C160 {}
array<array<array<array<array<array<array<array<C160@>@>@>@>@>@>@>@> v160;
class C161 {}
array<array<array<array<array<array<array<array<C161@>@>@>@>@>@>@>@> v161;
class C162 {}
array<array<array<array<array<array<array<array<C162@>@>@>@>@>@>@>@> v162;
class C163 {}
array<array<array<array<array<array<array<array<C163@>@>@>@>@>@>@>@> v163;
class C164 {}
array<array<array<array<array<array<array<array<C164@>@>@>@>@>@>@>@> v164;
class C165 {}
array<array<array<array<array<array<array<array<C165@>@>@>@>@>@>@>@> v165;
class C166 {}
array<array<array<array<array<array<array<array<C166@>@>@>@>@>@>@>@> v166;
class C167 {}
array<array<array<array<array<array<array<array<C167@>@>@>@>@>@>@>@> v167;
class C168 {}
array<array<array<array<array<array<array<array<C168@>@>@>@>@>@>@>@> v168;
class C169 {}
array<array<array<array<array<array<array<array<C169@>@>@>@>@>@>@>@> v169;
class C170 {}
array<array<array<array<array<array<array<array<C170@>@>@>@>@>@>@>@> v170;
class C171 {}
array<array<array<array<array<array<array<array<C171@>@>@>@>@>@>@>@> v171;
class C172 {}
array<array<array<array<array<array<array<array<C172@>@>@>@>@>@>@>@> v172;
class C173 {}
array<array<array<array<array<array<array<array<C173@>@>@>@>@>@>@>@> v173;
class C174 {}
array<array<array<array<array<array<array<array<C174@>@>@>@>@>@>@>@> v174;
class C175 {}
array<array<array<array<array<array<array<array<C175@>@>@>@>@>@>@>@> v175;
class C176 {}
array<array<array<array<array<array<array<array<C176@>@>@>@>@>@>@>@> v176;
class C177 {}
array<array<array<array<array<array<array<array<C177@>@>@>@>@>@>@>@> v177;
class C178 {}
array<array<array<array<array<array<array<array<C178@>@>@>@>@>@>@>@> v178;
class C179 {}
array<array<array<array<array<array<array<array<C179@>@>@>@>@>@>@>@> v179;
class C180 {}
array<array<array<array<array<array<array<array<C180@>@>@>@>@>@>@>@> v180;
class C181 {}
array<array<array<array<array<array<array<array<C181@>@>@>@>@>@>@>@> v181;
class C182 {}
array<array<array<array<array<array<array<array<C182@>@>@>@>@>@>@>@> v182;
class C183 {}
array<array<array<array<array<array<array<array<C183@>@>@>@>@>@>@>@> v183;
class C184 {}
array<array<array<array<array<array<array<array<C184@>@>@>@>@>@>@>@> v184;
class C185 {}
array<array<array<array<array<array<array<array<C185@>@>@>@>@>@>@>@> v185;
class C186 {}
array<array<array<array<array<array<array<array<C186@>@>@>@>@>@>@>@> v186;
class C187 {}
array<array<array<array<array<array<array<array<C187@>@>@>@>@>@>@>@> v187;
class C188 {}
array<array<array<array<array<array<array<array<C188@>@>@>@>@>@>@>@> v188;
class C189 {}
array<array<array<array<array<array<array<array<C189@>@>@>@>@>@>@>@> v189;
class C190 {}
array<array<array<array<array<array<array<array<C190@>@>@>@>@>@>@>@> v190;
class C191 {}
array<array<array<array<array<array<array<array<C191@>@>@>@>@>@>@>@> v191;
class C192 {}
array<array<array<array<array<array<array<array<C192@>@>@>@>@>@>@>@> v192;
class C193 {}
array<array<array<array<array<array<array<array<C193@>@>@>@>@>@>@>@> v193;
class C194 {}
array<array<array<array<array<array<array<array<C194@>@>@>@>@>@>@>@> v194;
class C195 {}
array<array<array<array<array<array<array<array<C195@>@>@>@>@>@>@>@> v195;
class C196 {}
array<array<array<array<array<array<array<array<C196@>@>@>@>@>@>@>@> v196;
class C197 {}
array<array<array<array<array<array<array<array<C197@>@>@>@>@>@>@>@> v197;
class C198 {}
array<array<array<array<array<array<array<array<C198@>@>@>@>@>@>@>@> v198;
class C199 {}
array<array<array<array<array<array<array<array<C199@>@>@>@>@>@>@>@> v199;
class C200 {}
array<array<array<array<array<array<array<array<C200@>@>@>@>@>@>@>@> v200;
class C201 {}
array<array<array<array<array<array<array<array<C201@>@>@>@>@>@>@>@> v201;
class C202 {}
array<array<array<array<array<array<array<array<C202@>@>@>@>@>@>@>@> v202;
class C203 {}
array<array<array<array<array<array<array<array<C203@>@>@>@>@>@>@>@> v203;
class C204 {}
array<array<array<array<array<array<array<array<C204@>@>@>@>@>@>@>@> v204;
class C205 {}
array<array<array<array<array<array<array<array<C205@>@>@>@>@>@>@>@> v205;
class C206 {}
array<array<array<array<array<array<array<array<C206@>@>@>@>@>@>@>@> v206;
class C207 {}
array<array<array<array<array<array<array<array<C207@>@>@>@>@>@>@>@> v207;
class C208 {}
array<array<array<array<array<array<array<array<C208@>@>@>@>@>@>@>@> v208;
class C209 {}
array<array<array<array<array<array<array<array<C209@>@>@>@>@>@>@>@> v209;
class C210 {}
array<array<array<array<array<array<array<array<C210@>@>@>@>@>@>@>@> v210;
class C211 {}
array<array<array<array<array<array<array<array<C211@>@>@>@>@>@>@>@> v211;
class C212 {}
array<array<array<array<array<array<array<array<C212@>@>@>@>@>@>@>@> v212;
class C213 {}
array<array<array<array<array<array<array<array<C213@>@>@>@>@>@>@>@> v213;
class C214 {}
array<array<array<array<array<array<array<array<C214@>@>@>@>@>@>@>@> v214;
class C215 {}
array<array<array<array<array<array<array<array<C215@>@>@>@>@>@>@>@> v215;
class C216 {}
array<array<array<array<array<array<array<array<C216@>@>@>@>@>@>@>@> v216;
class C217 {}
array<array<array<array<array<array<array<array<C217@>@>@>@>@>@>@>@> v217;
class C218 {}
array<array<array<array<array<array<array<array<C218@>@>@>@>@>@>@>@> v218;
class C219 {}
array<array<array<array<array<array<array<array<C219@>@>@>@>@>@>@>@> v219;
class C220 {}
array<array<array<array<array<array<array<array<C220@>@>@>@>@>@>@>@> v220;
class C221 {}
array<array<array<array<array<array<array<array<C221@>@>@>@>@>@>@>@> v221;
class C222 {}
array<array<array<array<array<array<array<array<C222@>@>@>@>@>@>@>@> v222;
class C223 {}
array<array<array<array<array<array<array<array<C223@>@>@>@>@>@>@>@> v223;
class C224 {}
array<array<array<array<array<array<array<array<C224@>@>@>@>@>@>@>@> v224;
class C225 {}
array<array<array<array<array<array<array<array<C225@>@>@>@>@>@>@>@> v225;
class C226 {}
array<array<array<array<array<array<array<array<C226@>@>@>@>@>@>@>@> v226;
class C227 {}
array<array<array<array<array<array<array<array<C227@>@>@>@>@>@>@>@> v227;
class C228 {}
array<array<array<array<array<array<array<array<C228@>@>@>@>@>@>@>@> v228;
class C229 {}
array<array<array<array<array<array<array<array<C229@>@>@>@>@>@>@>@> v229;
class C230 {}
array<array<array<array<array<array<array<array<C230@>@>@>@>@>@>@>@> v230;
class C231 {}
array<array<array<array<array<array<array<array<C231@>@>@>@>@>@>@>@> v231;
class C232 {}
array<array<array<array<array<array<array<array<C232@>@>@>@>@>@>@>@> v232;
class C233 {}
array<array<array<array<array<array<array<array<C233@>@>@>@>@>@>@>@> v233;
class C234 {}
array<array<array<array<array<array<array<array<C234@>@>@>@>@>@>@>@> v234;
class C235 {}
array<array<array<array<array<array<array<array<C235@>@>@>@>@>@>@>@> v235;
class C236 {}
array<array<array<array<array<array<array<array<C236@>@>@>@>@>@>@>@> v236;
class C237 {}
array<array<array<array<array<array<array<array<C237@>@>@>@>@>@>@>@> v237;
class C238 {}
array<array<array<array<array<array<array<array<C238@>@>@>@>@>@>@>@> v238;
class C239 {}
array<array<array<array<array<array<array<array<C239@>@>@>@>@>@>@>@> v239;
class C240 {}
array<array<array<array<array<array<array<array<C240@>@>@>@>@>@>@>@> v240;
class C241 {}
array<array<array<array<array<array<array<array<C241@>@>@>@>@>@>@>@> v241;
class C242 {}
array<array<array<array<array<array<array<array<C242@>@>@>@>@>@>@>@> v242;
class C243 {}
array<array<array<array<array<array<array<array<C243@>@>@>@>@>@>@>@> v243;
class C244 {}
array<array<array<array<array<array<array<array<C244@>@>@>@>@>@>@>@> v244;
class C245 {}
array<array<array<array<array<array<array<array<C245@>@>@>@>@>@>@>@> v245;
class C246 {}
array<array<array<array<array<array<array<array<C246@>@>@>@>@>@>@>@> v246;
class C247 {}
array<array<array<array<array<array<array<array<C247@>@>@>@>@>@>@>@> v247;
class C248 {}
array<array<array<array<array<array<array<array<C248@>@>@>@>@>@>@>@> v248;
class C249 {}
array<array<array<array<array<array<array<array<C249@>@>@>@>@>@>@>@> v249;
class C250 {}
array<array<array<array<array<array<array<array<C250@>@>@>@>@>@>@>@> v250;
class C251 {}
array<array<array<array<array<array<array<array<C251@>@>@>@>@>@>@>@> v251;
class C252 {}
array<array<array<array<array<array<array<array<C252@>@>@>@>@>@>@>@> v252;
class C253 {}
array<array<array<array<array<array<array<array<C253@>@>@>@>@>@>@>@> v253;
class C254 {}
array<array<array<array<array<array<array<array<C254@>@>@>@>@>@>@>@> v254;
class C255 {}
array<array<array<array<array<array<array<array<C255@>@>@>@>@>@>@>@> v255;
class C256 {}
array<array<array<array<array<array<array<array<C256@>@>@>@>@>@>@>@> v256;
class C257 {}
array<array<array<array<array<array<array<array<C257@>@>@>@>@>@>@>@> v257;
class C258 {}
array<array<array<array<array<array<array<array<C258@>@>@>@>@>@>@>@> v258;
class C259 {}
array<array<array<array<array<array<array<array<C259@>@>@>@>@>@>@>@> v259;
void onCreate() {}
